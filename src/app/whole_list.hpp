#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "core/catalogue/catalogue_item.hpp"

namespace cw {

// Load all: reads every page of the collection folder or the wantlist shown (or of the user typed, when none
// is shown yet) on the worker, paced under the service's rate limit, filling the list as pages arrive and
// saying the progress; the whole list then goes to the local copy. Escape stops it and keeps what arrived.
void load_whole_list(App& app, catalogue::ListKind kind);

// Brings the local copy in step with a change this program made and the service took (on the worker): the
// entry `key` (instance id or release id) of `user`'s list of `kind` as `edit` leaves it, or gone when `edit`
// is empty. Nothing when the copy does not hold the entry; a copy that cannot be written is left for the next
// Load all, the change itself being made.
void update_copy(const std::shared_ptr<catalogue::CatalogueStore>& store, const std::string& user,
                 catalogue::ListKind kind, std::int64_t key,
                 const std::function<void(catalogue::CatalogueItem&)>& edit);

}  // namespace cw
