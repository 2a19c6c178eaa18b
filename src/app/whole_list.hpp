#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/own_list.hpp"
#include "core/catalogue/catalogue_item.hpp"
#include "core/catalogue/catalogue_store.hpp"

namespace cw {

// Whose list and which folder a Load all or an export acts on: the list shown, else the user typed (the
// collection's folder "All").
catalogue::ListKey whole_list_target(App& app, const OwnList& list);

// Load all: reads every page of the list shown (or of the user typed, when none is shown yet) on the worker,
// paced under the service's rate limit, filling the list as pages arrive and saying the progress; the whole
// list then goes to the local copy. Escape stops it and keeps what arrived.
void load_whole_list(App& app, const OwnList& list);

// The list `key` from the local copy with the entries added since it was made (read newest first, up to the
// first one it knows: one request when nothing is new), stored and in the copy's order, with the time of its
// last whole read; none when the copy does not hold the list, a request fails or the service's count says
// entries went elsewhere (then the pages are read as before, and a Load all puts the copy right). On the
// worker.
std::optional<catalogue::StoredList> refreshed_copy(const std::shared_ptr<catalogue::CatalogueStore>& store,
                                                    const DiscogsClient& client, const AccessToken& token,
                                                    const OwnList& list, const catalogue::ListKey& key);

// The entries the service says the list holds, when the list shown is read in part (a Load all cut short,
// Load more); none when it is whole.
std::optional<std::int64_t> partial_list_total(App& app, const OwnList& list);

// The pagination of a list read whole: nothing more to load, and a reload after a change reads as many pages.
Pagination whole_list_pagination(std::size_t entries);

// Brings the local copy in step with a change this program made and the service took (on the worker): the
// entry `key` (instance id or release id) of `user`'s list of `kind` as `edit` leaves it, or gone when `edit`
// is empty. Nothing when the copy does not hold the entry; a copy that cannot be written is left for the next
// Load all, the change itself being made.
void update_copy(const std::shared_ptr<catalogue::CatalogueStore>& store, const std::string& user,
                 catalogue::ListKind kind, std::int64_t key,
                 const std::function<void(catalogue::CatalogueItem&)>& edit);

}  // namespace cw
