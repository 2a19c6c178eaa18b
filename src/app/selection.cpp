/*
 * Passes a control's selection on only while it indexes within count; otherwise none.
 */
#include "app/selection.hpp"

namespace cw {

std::optional<std::size_t> valid_selection(App& app, ControlId id, std::size_t count) {
    const auto index = app.ui.selection(id);
    if (index && *index < count) {
        return index;
    }
    return std::nullopt;
}

}  // namespace cw
