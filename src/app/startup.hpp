#pragma once

#include <memory>

#include "app/app.hpp"
#include "base/error.hpp"

namespace cw {

// Starts the program: toolkit, font, settings, services, window, message loop. Returns the error text
// of a failure before the loop runs; the caller prints it and exits non-zero.
Result<void> run_app(Platform& platform, Toolkit& toolkit, const Endpoints& endpoints);

// The steps of run_app before the message loop: initialises the toolkit, sets the default font, loads
// the settings, creates the services and builds the window. Tests drive the loop themselves.
Result<std::unique_ptr<App>> start_app(Platform& platform, Toolkit& toolkit, const Endpoints& endpoints);

// Removes the handlers the app bound (before the app is released).
void unbind_handlers(App& app);

// Creates every control and menu of the window table in order and binds route_event.
Result<void> build_main_window(App& app);

// The window is shown: binds the keyboard, fills and words every page (their `start` and `reword` hooks and
// their own lists), puts the focus on the first page's first control, then runs the pages' `started` hooks.
void on_window_ready(App& app);
// The window closes: whatever runs is dropped and the message loop ends.
void on_window_close(App& app);

}  // namespace cw
