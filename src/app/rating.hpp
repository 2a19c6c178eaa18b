#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace cw {

// A rating as the index of a rating drop-down (entries 0 to 5).
inline std::size_t rating_entry(std::int64_t rating) {
    if (rating < 0) {
        return 0;
    }
    return rating > 5 ? 5 : static_cast<std::size_t>(rating);
}

// The rating chosen in a rating drop-down: its index when it is 0 to 5, otherwise 0.
inline std::int64_t chosen_rating(App& app, ControlId combo) {
    const auto index = app.ui.selection(combo);
    return index && *index <= 5 ? static_cast<std::int64_t>(*index) : 0;
}

// Gives a rating drop-down its entries, 0 to 5 (once, at start: they read the same in every language).
inline void fill_rating_combo(App& app, ControlId combo) {
    app.ui.set_items(combo, std::vector<std::string>{"0", "1", "2", "3", "4", "5"});
}

}  // namespace cw
