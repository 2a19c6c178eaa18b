#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/error.hpp"
#include "core/catalogue/catalogue_item.hpp"
#include "core/localization/localizer.hpp"

namespace cw::catalogue {

// What the signed-in user's stored lists say about one release.
struct Ownership {
    std::vector<std::string> copy_folders = {};  // the folder of each copy in the collection
    bool wanted = false;

    bool operator==(const Ownership&) const = default;
};

// "Do I own this?" answered from the stored copies alone, without a request: made from the user's
// collection entries (each instance once) and wantlist entries, e.g. CatalogueStore::read_all.
class OwnershipIndex {
  public:
    OwnershipIndex() = default;
    OwnershipIndex(const std::vector<CatalogueItem>& collection, const std::vector<CatalogueItem>& wantlist);

    Ownership release(std::int64_t release_id) const;
    // Whether a release of the master is in the collection.
    bool owns_version_of(std::int64_t master_id) const;

  private:
    std::unordered_map<std::int64_t, std::vector<std::string>> copies_;
    std::unordered_set<std::int64_t> wanted_;
    std::unordered_set<std::int64_t> masters_;
};

class CatalogueStore;

// The index of `user`'s stored collection and wantlist; the error of the first that cannot be read.
Result<OwnershipIndex> read_ownership_index(CatalogueStore& store, std::string_view user);

// The sentence said at the end of a release's line or details: "In your collection (2 copies: Jazz,
// Uncategorized)." and/or "In your wantlist.", joined by a space; empty when neither holds it.
std::string release_ownership_text(const OwnershipIndex& index, std::int64_t release_id,
                                   const Localizer& words);
// "You own a version of this." for a master with a release in the collection; empty otherwise.
std::string master_ownership_text(const OwnershipIndex& index, std::int64_t master_id,
                                  const Localizer& words);

}  // namespace cw::catalogue
