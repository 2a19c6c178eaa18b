#pragma once

#include "app/app.hpp"
#include "core/client/collection.hpp"

namespace cw {

// Settings page handlers.
void refresh_signed_in_label(App& app);
void validate_token(App& app);
// At start: reads the stored token and checks it with the service, in the background.
void check_stored_token(App& app);
// After the service named the token's owner: signs in, remembers the user (and the token, when it is
// `new_token` from the Settings page) and says so.
void finish_sign_in(App& app, const Identity& identity, bool new_token);
void clear_token(App& app);
void save_settings(App& app);
void show_selected_shortcut(App& app);
void edit_selected_shortcut(App& app);
void refresh_shortcut_list(App& app);

}  // namespace cw
