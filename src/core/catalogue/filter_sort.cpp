/*
 * Folds text for matching and keeps a list's entries in folded form for a filter that runs at each
 * key press. fold_for_matching lower-cases plain ASCII directly and otherwise runs utf8proc with
 * plain_letter, then collapses white space. ItemIndex::append folds each entry's fields once into
 * a haystack of lines; filter searches those lines for the folded query and sort orders positions
 * by a key. view caches one full order per key and direction, which append throws away, and keeps
 * only the matches of that order; the name functions map keys and directions to and from the names
 * settings keep.
 */
#include "core/catalogue/filter_sort.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "core/text/text.hpp"

namespace cw::catalogue {
namespace {

// Letters whose stroke or bar is part of the letter, so that decomposition leaves them as they are.
utf8proc_int32_t plain_letter(utf8proc_int32_t code_point, void*) {
    // utf8proc calls this on each code point before it decomposes; giving the plain lower-case
    // letter for both cases is enough, as case folding follows.
    switch (code_point) {
        case 0x0141:  // Ł
        case 0x0142:  // ł
            return 'l';
        case 0x00D8:  // Ø
        case 0x00F8:  // ø
            return 'o';
        case 0x0110:  // Đ
        case 0x0111:  // đ
            return 'd';
        case 0x0126:  // Ħ
        case 0x0127:  // ħ
            return 'h';
        case 0x0166:  // Ŧ
        case 0x0167:  // ŧ
            return 't';
        case 0x0131:  // dotless ı
            return 'i';
        default:
            return code_point;
    }
}

// utf8proc hands back its result in memory from malloc, so it is released with std::free.
struct FreeDeleter {
    void operator()(utf8proc_uint8_t* bytes) const { std::free(bytes); }
};

// Used on the utf8proc result and on the fallback for text that is not UTF-8: a run of white space
// becomes one space only when a non-space follows something already written, so leading and
// trailing runs vanish and two spaces, a, a tab, b, two spaces give "a b".
std::string collapse_white_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    for (char32_t c : text::to_utf32(text)) {
        if (text::is_white_space(c)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space)
            out += ' ';
        pending_space = false;
        text::append_utf8(out, c);
    }
    return out;
}

// The same names are used both ways; sort_key_name falls back to Artist for a value not listed.
constexpr std::array<std::pair<SortKey, std::string_view>, 5> kSortKeyNames{{
    {SortKey::Artist, "Artist"},
    {SortKey::Title, "Title"},
    {SortKey::Year, "Year"},
    {SortKey::DateAdded, "DateAdded"},
    {SortKey::Rating, "Rating"},
}};

}  // namespace

std::string fold_for_matching(std::string_view text) {
    // Most of a collection is plain ASCII, which folds without a trip through utf8proc.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out;
        out.reserve(text.size());
        bool pending_space = false;
        for (char c : text) {
            // The ASCII white space folded away here: space, tab through carriage return (line
            // breaks included) and 0x1C to 0x1F.
            if (c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F)) {
                pending_space = !out.empty();
                continue;
            }
            if (pending_space)
                out += ' ';
            pending_space = false;
            // Only A to Z change, so "The  Cure" folds to "the cure".
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return out;
    }
    // utf8proc does not take invalid UTF-8, so such text is only lower-cased in ASCII and has its
    // white space collapsed.
    if (!text::is_valid_utf8(text))
        return collapse_white_space(text::ascii_lower(text));
    utf8proc_uint8_t* folded = nullptr;
    // COMPAT with DECOMPOSE splits ligatures and width forms, STRIPMARK drops the marks
    // decomposition set apart, LUMP turns dashes and similar punctuation into ASCII, and IGNORE
    // drops default-ignorable code points such as the soft hyphen: "Björk" folds to "bjork".
    const auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE |
                                                        UTF8PROC_COMPAT | UTF8PROC_CASEFOLD |
                                                        UTF8PROC_STRIPMARK | UTF8PROC_LUMP | UTF8PROC_IGNORE);
    utf8proc_ssize_t length = utf8proc_map_custom(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                  static_cast<utf8proc_ssize_t>(text.size()), &folded,
                                                  options, plain_letter, nullptr);
    // Taken into ownership before the length is checked, so the buffer is freed on the error path
    // as well.
    std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(folded);
    // A negative length is a utf8proc error code; the text then falls back to ASCII lower-casing.
    if (length < 0)
        return collapse_white_space(text::ascii_lower(text));
    return collapse_white_space(
        std::string_view(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length)));
}

std::string_view sort_key_name(SortKey key) {
    for (const auto& [k, name] : kSortKeyNames) {
        if (k == key)
            return name;
    }
    // Reached only for a value outside kSortKeyNames.
    return "Artist";
}

// An exact, case-sensitive match; any other name gives none.
std::optional<SortKey> sort_key_from_name(std::string_view name) {
    for (const auto& [key, n] : kSortKeyNames) {
        if (n == name)
            return key;
    }
    return std::nullopt;
}

std::string_view sort_direction_name(SortDirection direction) {
    return direction == SortDirection::Ascending ? "Ascending" : "Descending";
}

std::optional<SortDirection> sort_direction_from_name(std::string_view name) {
    if (name == "Ascending")
        return SortDirection::Ascending;
    if (name == "Descending")
        return SortDirection::Descending;
    return std::nullopt;
}

ItemIndex::ItemIndex(const std::vector<CatalogueItem>& items) {
    append(items, 0);
}

void ItemIndex::append(const std::vector<CatalogueItem>& items, std::size_t from) {
    // The orders kept would need the new entries merged in; each is made again when next asked for.
    sorted_.clear();
    entries_.reserve(items.size());
    for (std::size_t i = from; i < items.size(); ++i) {
        const CatalogueItem& item = items[i];
        // Artist and title are also kept apart from the haystack, as the sort keys of their own
        // columns and the tie-break of every other key.
        Entry entry{.artist = fold_for_matching(item.artist),
                    .title = fold_for_matching(item.title),
                    .year = item.year,
                    .added_seconds = item.added_seconds,
                    .rating = item.rating};
        // Each field on a line of its own: a folded query holds no line break, so no match spans two fields.
        std::string& hay = entry.haystack;
        for (const std::string* field : {&entry.artist, &entry.title}) {
            hay += *field;
            hay += '\n';
        }
        // Label, catalog number and notes follow, each folded on a line of its own.
        for (const std::string* field : {&item.label, &item.catalog_number, &item.notes}) {
            hay += fold_for_matching(*field);
            hay += '\n';
        }
        // One line per format.
        for (std::size_t start = 0; start <= item.format.size();) {
            std::size_t end = item.format.find(kLineBreak, start);
            std::string_view line =
                std::string_view(item.format)
                    .substr(start, end == std::string::npos ? std::string::npos : end - start);
            hay += fold_for_matching(line);
            hay += '\n';
            if (end == std::string::npos)
                break;
            start = end + kLineBreak.size();
        }
        // A year of 0 is left out, so a query "0" does not match every entry whose year is
        // unknown.
        if (item.year != 0) {
            hay += std::to_string(item.year);
            hay += '\n';
        }
        for (const FieldValue& field : item.fields) {
            hay += fold_for_matching(field.value);
            hay += '\n';
        }
        entries_.push_back(std::move(entry));
    }
}

std::vector<std::size_t> ItemIndex::filter(std::string_view query) const {
    const std::string folded = fold_for_matching(query);
    std::vector<std::size_t> positions;
    positions.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // A query that folds to nothing, blank or only spaces, keeps every entry.
        if (folded.empty() || entries_[i].haystack.find(folded) != std::string::npos)
            positions.push_back(i);
    }
    return positions;
}

void ItemIndex::sort(std::vector<std::size_t>& positions, SortKey key, SortDirection direction) const {
    const bool descending = direction == SortDirection::Descending;
    // Artist then title, both ascending: the last tie-break of every key.
    auto names = [&](const Entry& e) { return std::tie(e.artist, e.title); };
    auto before = [&](std::size_t a, std::size_t b) {
        const Entry& x = entries_[a];
        const Entry& y = entries_[b];
        // The primary key decides in the chosen direction; the names that break its ties stay A to Z.
        auto primary = [&](auto first, auto second) -> std::optional<bool> {
            if (first == second)
                return std::nullopt;
            return descending ? second < first : first < second;
        };
        std::optional<bool> decided;
        switch (key) {
            case SortKey::Artist:
                decided = primary(x.artist, y.artist);
                if (!decided && x.title != y.title)
                    decided = x.title < y.title;
                // Artist and title both equal means neither goes first, which lets stable_sort
                // keep their list order.
                return decided.value_or(false);
            case SortKey::Title:
                decided = primary(x.title, y.title);
                if (!decided && x.artist != y.artist)
                    decided = x.artist < y.artist;
                return decided.value_or(false);
            case SortKey::Year:
                // Descending, years 1985, 0, 1999 come out 1999, 1985, 0; ascending, 1985, 1999,
                // 0.
                if ((x.year == 0) != (y.year == 0))
                    return y.year == 0;  // unknown years last, either way
                decided = primary(x.year, y.year);
                break;
            case SortKey::DateAdded:
                decided = primary(x.added_seconds, y.added_seconds);
                break;
            case SortKey::Rating:
                decided = primary(x.rating, y.rating);
                break;
        }
        if (decided)
            return *decided;
        // Equal primary values fall back to artist then title; equal names as well give false, so
        // stable_sort keeps their list order.
        return names(x) < names(y);
    };
    std::stable_sort(positions.begin(), positions.end(), before);
}

std::vector<std::size_t> ItemIndex::view(std::string_view query, SortKey key, SortDirection direction) {
    // The whole list is sorted once per order; a key press then only keeps the matches in that order.
    auto [order, made] = sorted_.try_emplace({key, direction});
    if (made) {
        // A new order starts as every position 0 to n-1 in list order and is then sorted once.
        order->second.resize(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i)
            order->second[i] = i;
        sort(order->second, key, direction);
    }
    const std::string folded = fold_for_matching(query);
    // For a blank query the whole cached order is returned, as a copy.
    if (folded.empty())
        return order->second;
    std::vector<std::size_t> positions;
    // Walking the cached order keeps the matches already sorted, so no sort runs at a key press.
    for (std::size_t i : order->second) {
        if (entries_[i].haystack.find(folded) != std::string::npos)
            positions.push_back(i);
    }
    return positions;
}

std::string filter_count_text(std::size_t shown, std::size_t total, const Localizer& words) {
    return words.format_count("StatusFilterShownTemplate", shown,
                              {std::to_string(shown), std::to_string(total)});
}

}  // namespace cw::catalogue
