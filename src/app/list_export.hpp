#pragma once

#include "app/app.hpp"

namespace cw {

// Export collection... / Export wantlist...: asks for a file in the standard save dialog and writes the
// list shown there as CSV on the worker: the whole local copy when it holds that list, else the lines
// loaded. A cancelled dialog does nothing.
void export_collection(App& app);
void export_wantlist(App& app);

}  // namespace cw
