/*
 * Builds an in-memory lookup of which releases the stored collection and wantlist hold, and turns
 * it into localized ownership sentences. The OwnershipIndex constructor fills its three tables
 * once from the two lists, and release and owns_version_of only read them afterwards.
 * release_ownership_text formats what release returns. read_ownership_index builds the index from
 * the store, reading the collection before the wantlist.
 */
#include "core/catalogue/ownership.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/catalogue/catalogue_store.hpp"

namespace cw::catalogue {

OwnershipIndex::OwnershipIndex(const std::vector<CatalogueItem>& collection,
                               const std::vector<CatalogueItem>& wantlist) {
    // Entries with release id 0 are skipped, so they count neither as copies nor toward masters.
    // Each remaining entry pushes its folder name, so two instances in one folder list that folder
    // twice.
    for (const CatalogueItem& item : collection) {
        if (item.release_id == 0)
            continue;
        copies_[item.release_id].push_back(item.folder_name);
        if (item.master_id != 0)
            masters_.insert(item.master_id);
    }
    // A release wanted twice is kept once, and release id 0 is never marked wanted.
    for (const CatalogueItem& item : wantlist) {
        if (item.release_id != 0)
            wanted_.insert(item.release_id);
    }
}

Ownership OwnershipIndex::release(std::int64_t release_id) const {
    Ownership ownership;
    if (auto found = copies_.find(release_id); found != copies_.end())
        ownership.copy_folders = found->second;
    ownership.wanted = wanted_.contains(release_id);
    return ownership;
}

bool OwnershipIndex::owns_version_of(std::int64_t master_id) const {
    // Master id 0 always answers false, so an unknown master is never reported as owned.
    return master_id != 0 && masters_.contains(master_id);
}

std::string release_ownership_text(const OwnershipIndex& index, std::int64_t release_id,
                                   const Localizer& words) {
    const Ownership ownership = index.release(release_id);
    std::string text;
    const auto& folders = ownership.copy_folders;
    // Each folder once, in the order of the copies, with how many copies it holds.
    std::vector<std::pair<std::string, std::size_t>> counted;
    // The linear search keeps folders in first-seen order: Jazz, Jazz, Rock gives (Jazz, 2) then
    // (Rock, 1).
    for (const std::string& folder : folders) {
        auto same = std::find_if(counted.begin(), counted.end(),
                                 [&](const auto& seen) { return seen.first == folder; });
        if (same == counted.end()) {
            counted.emplace_back(folder, 1);
        } else {
            ++same->second;
        }
    }
    // Both templates get the number of copies, not of folders. With Jazz, Jazz, Rock the folders
    // template gets 3 and a names text made of CopiesInFolderTemplate for 2 and Jazz, then plain
    // Rock. A folder with one copy is named alone.
    if (counted.size() == 1) {
        text = words.format_count("OwnedInCollectionTemplate", folders.size(),
                                  {std::to_string(folders.size()), counted.front().first});
    } else if (counted.size() > 1) {
        std::string names;
        for (const auto& [folder, copies] : counted) {
            if (!names.empty())
                names += ", ";
            names += copies == 1 ? folder
                                 : words.format("CopiesInFolderTemplate", {std::to_string(copies), folder});
        }
        text = words.format_count("OwnedInFoldersTemplate", folders.size(),
                                  {std::to_string(folders.size()), names});
    }
    if (ownership.wanted) {
        // The space goes in only after a collection sentence, so a release that is only wanted
        // gets the wantlist sentence by itself.
        if (!text.empty())
            text += ' ';
        text += words.text("OwnedInWantlist");
    }
    return text;
}

std::string master_ownership_text(const OwnershipIndex& index, std::int64_t master_id,
                                  const Localizer& words) {
    return index.owns_version_of(master_id) ? words.text("OwnedVersionOfMaster") : std::string();
}

Result<OwnershipIndex> read_ownership_index(CatalogueStore& store, std::string_view user) {
    // If the collection cannot be read, the wantlist is not read at all and the collection's error
    // is returned.
    auto collection = store.read_all(user, ListKind::Collection);
    if (!collection) {
        return collection.error();
    }
    auto wantlist = store.read_all(user, ListKind::Wantlist);
    if (!wantlist) {
        return wantlist.error();
    }
    return OwnershipIndex(collection.value(), wantlist.value());
}

}  // namespace cw::catalogue
