#pragma once

#include "app/app.hpp"
#include "app/own_list.hpp"

namespace cw {

// Export: asks for a file in the standard save dialog and writes the list shown as CSV on the worker: the
// whole local copy when it holds that list, else the lines loaded. A cancelled dialog does nothing.
void export_list(App& app, const OwnList& list);

}  // namespace cw
