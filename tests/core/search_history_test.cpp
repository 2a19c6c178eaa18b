/*
 * Exercises the search-history rules. history_timestamp turns a time into a fixed-width stamp
 * whose byte order matches time order. record_search trims a query, refreshes an entry of the same
 * mode that matches it apart from ASCII case, ignores blank queries and keeps the list at
 * kSearchHistoryLimit. sorted_search_history returns a sorted copy in one of four orders, with
 * fixed tie-breaks. The helpers stamp and queries let each expectation be written as a plain list
 * of strings.
 */
#include <gtest/gtest.h>

#include "core/search_history/search_history.hpp"

namespace cw {
namespace {

using History = std::vector<SearchHistoryEntry>;

// Builds the stored stamp for a count of seconds since the epoch, zero-padded to twenty digits;
// for example, 100 gives seventeen zeros followed by "100".
std::string stamp(long long seconds) {
    return history_timestamp(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

// Keeps only each entry's query, in list order, so order checks ignore mode and stamp.
std::vector<std::string> queries(const History& history) {
    std::vector<std::string> out;
    for (const auto& entry : history) {
        out.push_back(entry.query);
    }
    return out;
}

// Negative times clamp to all zeros. The fixed width makes string order equal numeric order:
// 999999999 gets eleven leading zeros and 1000000000 gets ten, so the first differs at the
// eleventh character, '0' against '1'.
TEST(HistoryTimestamp, TwentyDigitsAndNeverNegative) {
    EXPECT_EQ(stamp(1700000000), "00000000001700000000");
    EXPECT_EQ(stamp(0), "00000000000000000000");
    EXPECT_EQ(stamp(-5), "00000000000000000000");
    EXPECT_EQ(stamp(1700000000).size(), 20u);
    EXPECT_LT(stamp(999999999), stamp(1000000000));  // byte order is time order across a digit boundary
}

TEST(RecordSearch, TrimsAndRefreshesPerMode) {
    History history;
    // The spaces around the query are trimmed before it is stored.
    record_search(history, "  Blue Train ", SearchMode::Release, stamp(100));
    ASSERT_EQ(history, (History{{"Blue Train", SearchMode::Release, stamp(100)}}));

    record_search(history, "Giant Steps", SearchMode::Release, stamp(200));
    // The match ignores ASCII case within one mode. The old entry keeps its first spelling, takes
    // the new stamp and moves to the front.
    record_search(history, "blue train", SearchMode::Release, stamp(300));
    // Refreshed in place: spelling kept, moved to the front.
    EXPECT_EQ(history, (History{{"Blue Train", SearchMode::Release, stamp(300)},
                                {"Giant Steps", SearchMode::Release, stamp(200)}}));

    // The same words in another mode are a separate entry, so the list grows to three and this
    // spelling is stored as given.
    record_search(history, "blue train", SearchMode::Master, stamp(400));
    EXPECT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], (SearchHistoryEntry{"blue train", SearchMode::Master, stamp(400)}));
}

TEST(RecordSearch, StoredQueryWithSpacesAroundStaysApart) {
    // Only a hand-edited file holds such a query; the search of the same words is recorded trimmed.
    History history{{" Blue Train ", SearchMode::Release, stamp(1)}};
    // The new query is trimmed but the stored one is compared as it stands, so "Blue Train" and "
    // Blue Train " do not match and both remain, newest first.
    record_search(history, " Blue Train ", SearchMode::Release, stamp(2));
    EXPECT_EQ(history, (History{{"Blue Train", SearchMode::Release, stamp(2)},
                                {" Blue Train ", SearchMode::Release, stamp(1)}}));
}

TEST(RecordSearch, BlankQueryAddsNothing) {
    History history{{"a", SearchMode::All, stamp(1)}};
    // Tab, space and the ideographic space U+3000 all count as blank. So does the empty string.
    // Neither adds nor refreshes an entry.
    record_search(history, " \t\u3000", SearchMode::All, stamp(2));
    record_search(history, "", SearchMode::All, stamp(3));
    EXPECT_EQ(history, (History{{"a", SearchMode::All, stamp(1)}}));
}

TEST(RecordSearch, OnlyAsciiLettersFoldForMatching) {
    History history;
    // The two forms differ only in a non-ASCII capital, which does not fold, so the second search
    // adds a second entry.
    record_search(history, "Ärzte", SearchMode::Artist, stamp(1));
    record_search(history, "ärzte", SearchMode::Artist, stamp(2));
    EXPECT_EQ(history.size(), 2u);
    // ...but the two sort next to each other by their full lower-casing.
    record_search(history, "Beatles", SearchMode::Artist, stamp(3));
    record_search(history, "Abba", SearchMode::Artist, stamp(4));
    // Both umlaut forms sort after "Beatles". Between the two, which tie on the lower-cased query,
    // the newer "ärzte" (stamp 2) comes first.
    EXPECT_EQ(queries(sorted_search_history(history, SearchHistorySortOrder::QueryAscending)),
              (std::vector<std::string>{"Abba", "Beatles", "ärzte", "Ärzte"}));
}

TEST(RecordSearch, KeepsTheFiftyNewest) {
    History history;
    // Fifty-one distinct queries with rising stamps overflow the limit by one. The oldest, "query
    // 1", is dropped and the newest sits at the front.
    for (int i = 1; i <= 51; ++i) {
        record_search(history, "query " + std::to_string(i), SearchMode::All, stamp(1000 + i));
    }
    ASSERT_EQ(history.size(), kSearchHistoryLimit);
    EXPECT_EQ(history.front().query, "query 51");
    EXPECT_EQ(history.back().query, "query 2");
}

TEST(RecordSearch, EqualTimestampsKeepTheirOrder) {
    History history{{"b", SearchMode::All, stamp(5)}, {"a", SearchMode::All, stamp(5)}};
    // A new entry with the same stamp as all the others goes after them, not to the front: entries
    // are placed by stamp, and existing ones stay ahead on a tie.
    record_search(history, "c", SearchMode::All, stamp(5));
    EXPECT_EQ(queries(history), (std::vector<std::string>{"b", "a", "c"}));
}

TEST(SortedHistory, FourOrdersWithTieBreaks) {
    // Banana and apple tie on stamp, and beatles and Beatles tie on lower-cased query, so each
    // order's second key shows.
    const History history{
        {"Banana", SearchMode::All, stamp(10)},  {"apple", SearchMode::All, stamp(10)},
        {"beatles", SearchMode::All, stamp(30)}, {"Beatles", SearchMode::All, stamp(20)},
        {"Zappa", SearchMode::All, stamp(5)},
    };
    using Q = std::vector<std::string>;
    // The two time orders break stamp ties by query, ignoring case, so apple comes before Banana
    // in both.
    EXPECT_EQ(queries(sorted_search_history(history, SearchHistorySortOrder::NewestFirst)),
              (Q{"beatles", "Beatles", "apple", "Banana", "Zappa"}));
    EXPECT_EQ(queries(sorted_search_history(history, SearchHistorySortOrder::OldestFirst)),
              (Q{"Zappa", "apple", "Banana", "Beatles", "beatles"}));
    // The query orders break ties by newest first in both directions: beatles (stamp 30) comes
    // before Beatles (stamp 20) whether ascending or descending.
    EXPECT_EQ(queries(sorted_search_history(history, SearchHistorySortOrder::QueryAscending)),
              (Q{"apple", "Banana", "beatles", "Beatles", "Zappa"}));
    EXPECT_EQ(queries(sorted_search_history(history, SearchHistorySortOrder::QueryDescending)),
              (Q{"Zappa", "beatles", "Beatles", "Banana", "apple"}));
    // The stored list is not touched.
    EXPECT_EQ(history[0].query, "Banana");
}

TEST(SortedHistory, EntriesEqualInBothKeysKeepStoredOrder) {
    // These entries tie on stamp and on lower-cased query, and mode is not a sort key, so both
    // orders return the stored order unchanged.
    const History history{{"x", SearchMode::Release, stamp(1)}, {"X", SearchMode::Master, stamp(1)}};
    for (auto order : {SearchHistorySortOrder::NewestFirst, SearchHistorySortOrder::QueryDescending}) {
        EXPECT_EQ(sorted_search_history(history, order), history);
    }
}

TEST(SortOrderNames, RoundTrip) {
    for (auto order : {SearchHistorySortOrder::NewestFirst, SearchHistorySortOrder::OldestFirst,
                       SearchHistorySortOrder::QueryAscending, SearchHistorySortOrder::QueryDescending}) {
        // Names and parsing round-trip for all four orders. Parsing is case-sensitive, so a
        // lower-case spelling gives nullopt.
        EXPECT_EQ(search_history_sort_order_from_name(search_history_sort_order_name(order)), order);
    }
    EXPECT_EQ(search_history_sort_order_from_name("newestfirst"), std::nullopt);
}

}  // namespace
}  // namespace cw
