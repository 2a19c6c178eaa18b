#pragma once

#include <string>
#include <string_view>

#include "app/app.hpp"
#include "base/error.hpp"

namespace cw {

// The status line, and how an error is worded in it.

void set_status(App& app, std::string_view text);
// The status bar shows `text` without announcing it (see Toolkit::show_status_quietly).
void show_status_quietly(App& app, std::string_view text);
// "{ErrorPrefix}: {outermost message}".
void show_error(App& app, const Error& error);
// Action repeat-last-status: the status text is announced again, for a user who missed it.
void repeat_last_status(App& app);
// What the user hears of an error after the prefix: the outermost message, or the service's request to wait.
std::string error_text(App& app, const Error& error);
// "{ErrorPrefix}: Your settings could not be saved: {outermost message}", in place of the success text of
// an action whose save failed.
void show_save_error(App& app, const Error& error);

}  // namespace cw
