#pragma once

#include <functional>

#include <wx/frame.h>
#include <wx/window.h>

#include "app/toolkit.hpp"
#include "app/window_layout.hpp"

namespace cw::wx {

// The window's layout: the table's rectangles give the arrangement and the proportions; the room the screen
// has gives the sizes. Pages scroll when the window is smaller than their controls need.

// The least size a control may take (its text's needs, or a part of its table size for what grows), set when
// it is created.
void set_size_limits(wxWindow& control, const ControlSpec& spec);

// The width (in pixels at 96 dpi) at which a label's text wraps onto more lines, 0 when it never wraps:
// labels that name a control wrap at the wider of their own and their control's table width, help texts at
// their own.
int wrap_width(const ControlSpec& spec);

// Builds the sizers of a page from its layout boxes; `window_of` gives each control's window.
void lay_out_page(wxWindow& page, const LayoutBox& layout,
                  const std::function<wxWindow*(ControlId)>& window_of);

// Where the window opens: at the table's client size and position when that fits the work area of its
// screen (moved into it when needed), else over the whole work area.
void place_window(wxFrame& frame, const Rect& table);

}  // namespace cw::wx
