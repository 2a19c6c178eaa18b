#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/listbox.h>

namespace cw::wx {

// The rows of a list box, for lists of any length. On GTK the rows are held once, as UTF-8, in a model of the
// list's own that the view reads on demand (a row the user never scrolls to is never measured or drawn), and
// every row is one line of text high; elsewhere they are the native list's items.

// Once, after the list box is created.
void hold_list_rows(wxListBox& list);
// All rows in one go: on GTK a new model is swapped in whole. The selection becomes none.
void replace_list_rows(wxListBox& list, std::vector<std::string> rows);
// Rows after the last; the others, the selection and the focused row stay.
void append_list_rows(wxListBox& list, const std::vector<std::string>& rows);
// The text of one row (below the count); the selection stays.
void set_list_row(wxListBox& list, std::size_t index, const std::string& text);
// The rows in a new order, the row at i being the one that was at order[i]; the selection stays on its row.
void reorder_list_rows(wxListBox& list, const std::vector<std::size_t>& order);

}  // namespace cw::wx
