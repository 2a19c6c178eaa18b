#pragma once

#include "app/app.hpp"

namespace cw {

// Rewrites every localized text in the active language: the texts of the controls' rows, then each page's
// (its `reword` hook) and each own list's lines and editor.
void apply_texts(App& app);

// After a sign-in or sign-out: rewrites what says what the signed-in user owns (each page's `reword_owned`).
void reword_owned_lines(App& app);

}  // namespace cw
