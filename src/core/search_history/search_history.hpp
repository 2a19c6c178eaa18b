#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/client/search.hpp"
#include "core/json/json_helpers.hpp"

namespace cw {

// One remembered search: the query as first typed (trimmed), its mode and when it last succeeded.
struct SearchHistoryEntry {
    std::string query;
    SearchMode mode = SearchMode::All;
    std::string last_used_utc;  // history_timestamp text

    bool operator==(const SearchHistoryEntry&) const = default;
};

// How the Search tab lists the history; the stored list itself is always newest first.
enum class SearchHistorySortOrder { NewestFirst, OldestFirst, QueryAscending, QueryDescending };

inline constexpr std::size_t kSearchHistoryLimit = 50;

// The variant name as stored in the settings ("NewestFirst", ...).
std::string_view search_history_sort_order_name(SearchHistorySortOrder order);
std::optional<SearchHistorySortOrder> search_history_sort_order_from_name(std::string_view name);

// Whole seconds since 1970-01-01 UTC in exactly 20 decimal digits, so that byte order is time order; a time
// before 1970 gives twenty zeros.
std::string history_timestamp(std::chrono::system_clock::time_point now);

// Remembers a successful search: a blank query adds nothing; the same query in the same mode (ASCII case
// ignored) only gets the new timestamp and keeps its spelling; otherwise a new entry is added. Afterwards the
// list is newest first (stable for equal timestamps) and holds at most SEARCH_HISTORY_LIMIT entries.
void record_search(std::vector<SearchHistoryEntry>& history, std::string_view query, SearchMode mode,
                   std::string timestamp);

// A copy of the history in display order. Queries compare by their full Unicode lower-casing; entries equal
// in both keys keep their stored order.
std::vector<SearchHistoryEntry> sorted_search_history(const std::vector<SearchHistoryEntry>& history,
                                                      SearchHistorySortOrder order);

// Stored form of one entry inside the settings file: {"query", "mode", "last_used_utc"} in that order.
// "query" may be missing (empty); "mode" and "last_used_utc" are required; other members are skipped.
bool is_history_entry_member(std::string_view name);
Result<SearchHistoryEntry> history_entry_from_json(const Json& value);
nlohmann::ordered_json history_entry_to_json(const SearchHistoryEntry& entry);

}  // namespace cw
