#pragma once

#include "app/app.hpp"
#include "core/catalogue/catalogue_item.hpp"

namespace cw {

// Load all: reads every page of the collection folder or the wantlist shown (or of the user typed, when none
// is shown yet) on the worker, paced under the service's rate limit, filling the list as pages arrive and
// saying the progress; the whole list then goes to the local copy. Escape stops it and keeps what arrived.
void load_whole_list(App& app, catalogue::ListKind kind);

}  // namespace cw
