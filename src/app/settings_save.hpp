#pragma once

#include <functional>

#include "base/error.hpp"
#include "core/settings/settings.hpp"

namespace cw {

struct App;

// What follows a save on the window's thread, with its outcome.
using SaveAnswer = std::function<void(App&, const Result<void>&)>;

// Hands the writer a copy of the settings record to write its `changed` members; `answer` then runs on the
// window's thread, unless the program closed meanwhile. Without an answer a failure is said
// (show_save_error). Call it with no borrow of the state out.
void save_settings_members(App& app, SettingsMembers changed, SaveAnswer answer = {});

// The answer that only says a failure.
void say_failed_save(App& app, const Result<void>& saved);

}  // namespace cw
