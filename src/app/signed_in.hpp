#pragma once

#include <string>

#include "app/app.hpp"
#include "core/text/text.hpp"

namespace cw {

// The signed-in user's name; empty when nobody is signed in.
inline std::string signed_in_user(App& app) {
    auto state = app.state.read();
    return state ? state->signed_in_user : std::string();
}

// Whether a list shown belongs to the signed-in user, given whose list it is.
inline bool is_signed_in_user(App& app, const std::string& owner) {
    const std::string signed_in = signed_in_user(app);
    return !text::is_blank(signed_in) && text::ascii_iequals(signed_in, owner);
}

}  // namespace cw
