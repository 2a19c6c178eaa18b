#pragma once

#include <span>
#include <vector>

#include "app/toolkit.hpp"
#include "base/error.hpp"

namespace cw {

// How the controls of a page sit next to each other, read from the page's rows of the window table: the
// rectangles are cut into bands (a column of boxes, top to bottom) and columns (a row of boxes, left to
// right) until each box holds one control. A toolkit lays the boxes out with the room the window has: what
// can grow (inputs, drop-downs, text boxes, lists) takes the space the table gives it in proportion, and
// nothing is made smaller than its text needs.
struct LayoutBox {
    enum class Kind { control, row, column };
    Kind kind = Kind::control;
    ControlId control = ControlId::main_window;  // Kind::control
    Rect bounds;                                 // in the table; a drop-down by its closed height
    std::vector<LayoutBox> children;             // rows and columns, in position order
};

// A drop-down's closed height: the table gives the height of its open list.
inline constexpr int kClosedDropDownHeight = 30;

// The boxes of one page's rows (the page's controls in table order). Fails when the rectangles cannot be cut
// into bands and columns (two controls overlap, or they interlock).
Result<LayoutBox> page_layout(std::span<const ControlSpec> rows);

// A text box this high or higher in the table is a reading area that takes more height when there is
// room; a lower one (a few lines) keeps its height.
inline constexpr int kMinGrowingTextBoxHeight = 100;

// Whether a box holds a control that can use more width (inputs, drop-downs, text boxes, lists, and labels
// whose text says what is shown) or more height (lists and reading areas).
bool grows_across(const LayoutBox& box);
bool grows_down(const LayoutBox& box);

}  // namespace cw
