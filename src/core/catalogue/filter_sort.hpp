#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/catalogue/catalogue_item.hpp"
#include "core/localization/localizer.hpp"

namespace cw::catalogue {

// Text as the filter compares it: compatibility-decomposed, case-folded, without accents or other marks,
// letters with a stroke (ł, ø, đ, ħ, ŧ) as their plain letter, dashes as ASCII, and each run of white space
// one space (none at the ends). Text that is not UTF-8 is only lower-cased (ASCII).
std::string fold_for_matching(std::string_view text);

enum class SortKey { Artist, Title, Year, DateAdded, Rating };
enum class SortDirection { Ascending, Descending };

// The names settings keep them by ("Artist", "DateAdded", "Descending", ...); none for another name.
std::string_view sort_key_name(SortKey key);
std::optional<SortKey> sort_key_from_name(std::string_view name);
std::string_view sort_direction_name(SortDirection direction);
std::optional<SortDirection> sort_direction_from_name(std::string_view name);

// The folded texts of a list's entries, made once when the list is loaded, so that each key press folds only
// the query and each sort compares ready keys. Positions are those of the list it was made from.
class ItemIndex {
  public:
    explicit ItemIndex(const std::vector<CatalogueItem>& items);

    std::size_t size() const { return entries_.size(); }

    // Indexes items[from] and on, which follow the entries indexed so far (a page read after the others), so
    // that a list read page by page is folded once, not again at each page.
    void append(const std::vector<CatalogueItem>& items, std::size_t from);

    // The positions, in list order, of the entries whose artist, title, label, catalog number, format, year,
    // notes or a field value holds the query (folded as above); every position for a blank query.
    std::vector<std::size_t> filter(std::string_view query) const;

    // Orders `positions` by `key`: artist, then title; title, then artist; year (unknown years last), date
    // added and rating, each then by artist and title. Ties keep their order.
    void sort(std::vector<std::size_t>& positions, SortKey key, SortDirection direction) const;

    // filter, then sort, as one key press needs it: each order is made once and kept, so that a key press
    // costs one pass over the folded texts. Not for use from two threads at once.
    std::vector<std::size_t> view(std::string_view query, SortKey key, SortDirection direction);

  private:
    struct Entry {
        std::string haystack = {};  // the folded fields, each on a line of its own
        std::string artist = {};
        std::string title = {};
        std::int64_t year = 0;
        std::int64_t added_seconds = 0;
        std::int64_t rating = 0;
    };
    std::vector<Entry> entries_;
    std::map<std::pair<SortKey, SortDirection>, std::vector<std::size_t>> sorted_;
};

// "312 of 1540 shown." in the language of `words`.
std::string filter_count_text(std::size_t shown, std::size_t total, const Localizer& words);

}  // namespace cw::catalogue
