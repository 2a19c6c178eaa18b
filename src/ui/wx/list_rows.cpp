#include "ui/wx/list_rows.hpp"

#include <algorithm>
#include <utility>

#include <wx/arrstr.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

#include <cstring>
#endif

#ifdef __WXGTK__

// A list model that holds its rows as UTF-8 strings and gives GTK each one when it is asked for it. It
// derives from GtkListStore only so that the list box, which takes its model for one, finds one: every
// GtkTreeModel call is answered here, and the store's own rows stay empty.
extern "C" {
struct CwRows {
    GtkListStore parent;
    std::vector<std::string>* rows;
    // The list box's own item objects, made for a row when the list box or GTK first asks for it.
    std::vector<GObject*>* items;
    gint stamp;
};
struct CwRowsClass {
    GtkListStoreClass parent_class;
};
}

namespace {

void cw_rows_tree_model_init(GtkTreeModelIface* iface);

// The list box reads each row as an item object of its own type (its text, a key for sorting and data of the
// program's), through the model's one column; the view shows the object's text. The type is taken from the
// list box's own model, and the object's text is set as the list box itself sets it: the layout of the
// object is that of the toolkit's item (wx 3.x).
GType item_type = G_TYPE_INVALID;
struct ItemLayout {
    GObject parent;
    gchar* label;
    gchar* collate_key;
    gpointer userdata;
    gpointer destroy_func;
    gpointer destroy_func_data;
};

}  // namespace

// NOLINTNEXTLINE: the GObject type macros.
G_DEFINE_TYPE_WITH_CODE(CwRows, cw_rows, GTK_TYPE_LIST_STORE,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, cw_rows_tree_model_init))

namespace {

// The row with the most characters, taken as the widest (measuring each would cost what fixed rows save).
std::size_t longest(const std::vector<std::string>& rows) {
    const auto found =
        std::max_element(rows.begin(), rows.end(),
                         [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    return static_cast<std::size_t>(found - rows.begin());
}

CwRows* as_rows(GtkTreeModel* model) {
    return reinterpret_cast<CwRows*>(model);
}

std::size_t row_of(const GtkTreeIter* iter) {
    return GPOINTER_TO_SIZE(iter->user_data);
}

gboolean set_iter(CwRows* rows, GtkTreeIter* iter, std::size_t index) {
    if (index >= rows->rows->size()) {
        iter->stamp = 0;
        return FALSE;
    }
    iter->stamp = rows->stamp;
    iter->user_data = GSIZE_TO_POINTER(index);
    iter->user_data2 = nullptr;
    iter->user_data3 = nullptr;
    return TRUE;
}

// An iterator is a row's index: it does not follow its row through a reorder, so iterators do not persist.
GtkTreeModelFlags get_flags(GtkTreeModel*) {
    return GTK_TREE_MODEL_LIST_ONLY;
}

gint get_n_columns(GtkTreeModel*) {
    return 1;
}

GType get_column_type(GtkTreeModel*, gint) {
    return item_type;
}

GObject* item_of(CwRows* model, std::size_t index) {
    std::vector<GObject*>& items = *model->items;
    if (items.size() <= index) {
        items.resize(model->rows->size(), nullptr);
    }
    if (items[index] == nullptr) {
        items[index] = G_OBJECT(g_object_new(item_type, nullptr));
        reinterpret_cast<ItemLayout*>(items[index])->label = g_strdup((*model->rows)[index].c_str());
    }
    return items[index];
}

// A row's text changed: its item is made again when next asked for.
void forget_item(CwRows* model, std::size_t index) {
    std::vector<GObject*>& items = *model->items;
    if (index < items.size() && items[index] != nullptr) {
        g_object_unref(items[index]);
        items[index] = nullptr;
    }
}

gboolean get_iter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
    if (gtk_tree_path_get_depth(path) != 1) {
        return FALSE;
    }
    const gint index = gtk_tree_path_get_indices(path)[0];
    return index >= 0 && set_iter(as_rows(model), iter, static_cast<std::size_t>(index));
}

GtkTreePath* get_path(GtkTreeModel*, GtkTreeIter* iter) {
    return gtk_tree_path_new_from_indices(static_cast<gint>(row_of(iter)), -1);
}

void get_value(GtkTreeModel* model, GtkTreeIter* iter, gint, GValue* value) {
    g_value_init(value, item_type);
    if (row_of(iter) < as_rows(model)->rows->size()) {
        g_value_set_object(value, item_of(as_rows(model), row_of(iter)));
    }
}

gboolean iter_next(GtkTreeModel* model, GtkTreeIter* iter) {
    return set_iter(as_rows(model), iter, row_of(iter) + 1);
}

gboolean iter_previous(GtkTreeModel* model, GtkTreeIter* iter) {
    const std::size_t index = row_of(iter);
    return index > 0 ? set_iter(as_rows(model), iter, index - 1) : (iter->stamp = 0, FALSE);
}

gboolean iter_children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
    return parent == nullptr ? set_iter(as_rows(model), iter, 0) : FALSE;
}

gboolean iter_has_child(GtkTreeModel*, GtkTreeIter*) {
    return FALSE;
}

gint iter_n_children(GtkTreeModel* model, GtkTreeIter* iter) {
    return iter == nullptr ? static_cast<gint>(as_rows(model)->rows->size()) : 0;
}

gboolean iter_nth_child(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
    return parent == nullptr && n >= 0 ? set_iter(as_rows(model), iter, static_cast<std::size_t>(n)) : FALSE;
}

gboolean iter_parent(GtkTreeModel*, GtkTreeIter* iter, GtkTreeIter*) {
    iter->stamp = 0;
    return FALSE;
}

void cw_rows_tree_model_init(GtkTreeModelIface* iface) {
    iface->get_flags = get_flags;
    iface->get_n_columns = get_n_columns;
    iface->get_column_type = get_column_type;
    iface->get_iter = get_iter;
    iface->get_path = get_path;
    iface->get_value = get_value;
    iface->iter_next = iter_next;
    iface->iter_previous = iter_previous;
    iface->iter_children = iter_children;
    iface->iter_has_child = iter_has_child;
    iface->iter_n_children = iter_n_children;
    iface->iter_nth_child = iter_nth_child;
    iface->iter_parent = iter_parent;
}

void finalize_rows(GObject* object) {
    auto* model = reinterpret_cast<CwRows*>(object);
    for (GObject* item : *model->items) {
        if (item != nullptr) {
            g_object_unref(item);
        }
    }
    delete model->items;
    delete model->rows;
    G_OBJECT_CLASS(cw_rows_parent_class)->finalize(object);
}

// Type-ahead: the row whose text starts with what was typed, in any case.
gboolean row_starts_with(GtkTreeModel* model, gint, const gchar* typed, GtkTreeIter* iter, gpointer) {
    const std::vector<std::string>& rows = *as_rows(model)->rows;
    if (row_of(iter) >= rows.size()) {
        return TRUE;
    }
    gchar* key = g_utf8_casefold(typed, -1);
    gchar* text = g_utf8_casefold(rows[row_of(iter)].c_str(), -1);
    const bool starts = std::strncmp(text, key, std::strlen(key)) == 0;
    g_free(key);
    g_free(text);
    return starts ? FALSE : TRUE;
}

CwRows* rows_model(wxListBox& list) {
    return G_TYPE_CHECK_INSTANCE_TYPE(list.m_liststore, cw_rows_get_type())
               ? reinterpret_cast<CwRows*>(list.m_liststore)
               : nullptr;
}

// Widens the list's column for the widest of `rows` when it is wider than the column.
void fit_column(wxListBox& list, const std::vector<std::string>& rows) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(list.m_treeview, 0);
    if (column == nullptr || rows.empty()) {
        return;
    }
    // The cell's own padding and the focus line around it.
    const int width = list.GetTextExtent(wxString::FromUTF8(rows[longest(rows)])).x + list.FromDIP(16);
    if (width > gtk_tree_view_column_get_fixed_width(column)) {
        gtk_tree_view_column_set_fixed_width(column, width);
    }
}

}  // namespace

static void cw_rows_init(CwRows* rows) {
    rows->rows = new std::vector<std::string>();
    rows->items = new std::vector<GObject*>();
    rows->stamp = static_cast<gint>(g_random_int());
}

static void cw_rows_class_init(CwRowsClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize_rows;
}

namespace cw::wx {

void hold_list_rows(wxListBox& list) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(list.m_treeview, 0);
    if (column == nullptr) {
        return;
    }
    item_type = gtk_tree_model_get_column_type(GTK_TREE_MODEL(list.m_liststore), 0);
    // Rows of one height: GTK measures one row, not all of them. The column fills the list when its rows are
    // narrower.
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_expand(column, TRUE);
    gtk_tree_view_set_fixed_height_mode(list.m_treeview, TRUE);
    replace_list_rows(list, {});
}

void replace_list_rows(wxListBox& list, std::vector<std::string> rows) {
    auto* model = static_cast<CwRows*>(g_object_new(cw_rows_get_type(), nullptr));
    *model->rows = std::move(rows);
    // The view holds the model from now on; the list box reads it through its store pointer.
    gtk_tree_view_set_model(list.m_treeview, GTK_TREE_MODEL(model));
    list.m_liststore = GTK_LIST_STORE(model);
    g_object_unref(model);
    gtk_tree_view_set_search_column(list.m_treeview, 0);
    gtk_tree_view_set_search_equal_func(list.m_treeview, row_starts_with, nullptr, nullptr);
    fit_column(list, *model->rows);
}

void append_list_rows(wxListBox& list, const std::vector<std::string>& rows) {
    CwRows* model = rows_model(list);
    if (model == nullptr) {
        return;
    }
    std::size_t index = model->rows->size();
    model->rows->insert(model->rows->end(), rows.begin(), rows.end());
    for (; index < model->rows->size(); ++index) {
        GtkTreeIter iter;
        set_iter(model, &iter, index);
        GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(index), -1);
        gtk_tree_model_row_inserted(GTK_TREE_MODEL(model), path, &iter);
        gtk_tree_path_free(path);
    }
    fit_column(list, rows);
}

void set_list_row(wxListBox& list, std::size_t index, const std::string& text) {
    CwRows* model = rows_model(list);
    if (model == nullptr || index >= model->rows->size()) {
        return;
    }
    (*model->rows)[index] = text;
    forget_item(model, index);
    GtkTreeIter iter;
    set_iter(model, &iter, index);
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(index), -1);
    gtk_tree_model_row_changed(GTK_TREE_MODEL(model), path, &iter);
    gtk_tree_path_free(path);
    fit_column(list, {text});
}

void reorder_list_rows(wxListBox& list, const std::vector<std::size_t>& order) {
    CwRows* model = rows_model(list);
    if (model == nullptr || order.size() != model->rows->size()) {
        return;
    }
    std::vector<std::string> rows;
    rows.reserve(order.size());
    std::vector<gint> new_order;
    new_order.reserve(order.size());
    model->items->resize(order.size(), nullptr);
    std::vector<GObject*> items;
    items.reserve(order.size());
    for (std::size_t old_index : order) {
        rows.push_back(std::move((*model->rows)[old_index]));
        items.push_back((*model->items)[old_index]);
        new_order.push_back(static_cast<gint>(old_index));
    }
    *model->rows = std::move(rows);
    *model->items = std::move(items);
    // One signal for the whole order: the view moves its rows, and the selection and the focused row with
    // them.
    GtkTreePath* root = gtk_tree_path_new();
    gtk_tree_model_rows_reordered(GTK_TREE_MODEL(model), root, nullptr, new_order.data());
    gtk_tree_path_free(root);
}

}  // namespace cw::wx

#else

namespace cw::wx {
namespace {

wxArrayString texts_of(const std::vector<std::string>& rows) {
    wxArrayString texts;
    texts.reserve(rows.size());
    for (const std::string& row : rows) {
        texts.Add(wxString::FromUTF8(row));
    }
    return texts;
}

}  // namespace

void hold_list_rows(wxListBox&) {}

void replace_list_rows(wxListBox& list, std::vector<std::string> rows) {
    list.Freeze();
    list.Set(texts_of(rows));
    list.Thaw();
}

void append_list_rows(wxListBox& list, const std::vector<std::string>& rows) {
    list.Append(texts_of(rows));
}

void set_list_row(wxListBox& list, std::size_t index, const std::string& text) {
    list.SetString(static_cast<unsigned int>(index), wxString::FromUTF8(text));
}

void reorder_list_rows(wxListBox& list, const std::vector<std::size_t>& order) {
    if (order.size() != list.GetCount()) {
        return;
    }
    const int selected = list.GetSelection();
    wxArrayString texts;
    texts.reserve(order.size());
    int selection = wxNOT_FOUND;
    for (std::size_t i = 0; i < order.size(); ++i) {
        texts.Add(list.GetString(static_cast<unsigned int>(order[i])));
        if (static_cast<int>(order[i]) == selected) {
            selection = static_cast<int>(i);
        }
    }
    list.Freeze();
    list.Set(texts);
    list.SetSelection(selection);
    list.Thaw();
}

}  // namespace cw::wx

#endif
