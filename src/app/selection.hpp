#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/app.hpp"

namespace cw {

// What the user has selected in a list or drop-down.

// A selection index of a list or drop-down, kept only when it is below `count` (the length of the state list
// the control mirrors).
std::optional<std::size_t> valid_selection(App& app, ControlId id, std::size_t count);

// A copy of the element of a page's state list that `list` has selected; none without a valid selection.
template <class Page, class T>
std::optional<T> selected_entry(App& app, ControlId list, Page AppState::*page, std::vector<T> Page::*items) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    const std::vector<T>& entries = (*state).*page.*items;
    if (auto index = valid_selection(app, list, entries.size())) {
        return entries[*index];
    }
    return std::nullopt;
}

}  // namespace cw
