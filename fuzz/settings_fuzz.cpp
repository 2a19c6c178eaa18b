// The settings file as found on disk: whatever it holds, reading never crashes, and what is read is
// written back and read again unchanged, also what this version cannot read.
#include <algorithm>
#include <string>

#include "core/search_history/search_history.hpp"
#include "core/settings/settings.hpp"
#include "core/text/text.hpp"
#include "fuzz_check.hpp"

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    constexpr std::string_view kDefaultManifest = "https://updates.example/latest.json";
    const std::string_view text = fuzz::as_text(data, size);

    auto settings = parse_settings(text, kDefaultManifest);
    if (!settings) {
        return 0;
    }
    FUZZ_CHECK(text::is_valid_utf8(text));
    // Nothing may follow the object but white space; a NUL byte is not white space.
    FUZZ_CHECK(text.find('\0') == std::string_view::npos);

    auto written = serialize_settings(*settings);
    FUZZ_CHECK(written.ok());
    auto reread = parse_settings(*written, "https://other.example/");
    FUZZ_CHECK(reread.ok());
    FUZZ_CHECK(*reread == *settings);

    // A save that changes nothing writes back what this version could not read as it was found: read again,
    // it gives the same record and the same members left as found.
    auto document = read_settings_document(text, kDefaultManifest);
    FUZZ_CHECK(document.ok());
    auto kept = serialize_settings(document->settings, document->unread);
    FUZZ_CHECK(kept.ok());
    auto again = read_settings_document(*kept, "https://other.example/");
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again->settings == document->settings);
    FUZZ_CHECK(again->unread == document->unread);

    // The history as the search page shows and extends it.
    const auto& history = settings->search_history;
    for (auto order : {SearchHistorySortOrder::NewestFirst, SearchHistorySortOrder::OldestFirst,
                       SearchHistorySortOrder::QueryAscending, SearchHistorySortOrder::QueryDescending}) {
        FUZZ_CHECK(sorted_search_history(history, order).size() == history.size());
    }
    auto extended = history;
    const std::string query = history.empty() ? std::string("q") : history.back().query;
    record_search(extended, query, SearchMode::Release, "99999999999999999999");
    FUZZ_CHECK(extended.size() <= kSearchHistoryLimit);
    // A search is recorded trimmed; a stored query with spaces around it (a hand-edited file) stays apart.
    const std::string trimmed = text::trim(query);
    // Times are compared as text: fifty stored entries "newer" than the new one keep it out.
    const auto newer = std::count_if(history.begin(), history.end(), [](const SearchHistoryEntry& entry) {
        return entry.last_used_utc > "99999999999999999999";
    });
    if (!trimmed.empty() && static_cast<std::size_t>(newer) < kSearchHistoryLimit) {
        bool recorded = false;
        for (const auto& entry : extended) {
            recorded =
                recorded || (entry.last_used_utc == "99999999999999999999" &&
                             entry.mode == SearchMode::Release && text::ascii_iequals(entry.query, trimmed));
        }
        FUZZ_CHECK(recorded);
    }
    return 0;
}
