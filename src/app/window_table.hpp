#pragma once

#include <optional>
#include <span>

#include "app/toolkit.hpp"

namespace cw {

// Every control of the main window in creation order: the window, the tab container and the status
// line, the popup menus, the pages, the menu items, then each page's controls in reading order.
// build_main_window creates exactly these, in this order.
std::span<const ControlSpec> main_window_table();

// The row of one control.
const ControlSpec& control_spec(ControlId id);

// Index of a page control (in the order of the registered pages, 0 Search first); none for other controls.
std::optional<std::size_t> page_index(ControlId page);

// Whether a label is the help text (accessible description) of a control.
bool is_help_label(ControlId label);

// The first tab stop of a page (in the order of the registered pages, 0 Search first) in creation order; none
// for another index.
std::optional<ControlId> first_tab_stop(std::size_t page);

}  // namespace cw
