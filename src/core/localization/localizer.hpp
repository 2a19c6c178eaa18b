#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.hpp"
#include "core/localization/catalog.hpp"

namespace cw {

struct SupportedLanguage {
    std::string_view code;
    std::string_view display_name;
};

// The languages in the order of the Settings tab's combo box; the position is the combo index.
// Display names stay the same in every interface language.
inline constexpr std::array<SupportedLanguage, 6> kSupportedLanguages{{
    {"en", "English"},
    {"pl", "polski (Polish)"},
    {"de", "Deutsch (German)"},
    {"fr", "français (French)"},
    {"es", "español (Spanish)"},
    {"it", "italiano (Italian)"},
}};

// The code of a combo index; no selection or an index past the list gives "en".
std::string_view language_code_at(std::optional<std::size_t> index);

// The combo index of a code; a code that is not one of the six gives 0 (English).
std::size_t language_index(std::string_view code);

// The first usable name of `preferred_ui_languages` (the platform's list, most preferred first) cut before
// "-" or "_" and lower-cased, when that is one of the six codes; otherwise "en". An empty list counts as
// "en-US".
std::string detect_system_language(std::span<const std::string> preferred_ui_languages);

// One of the six codes for a stored or chosen language code. Only the first two characters count
// ("de-DE", "Deutsch" -> "de"); anything unknown gives "en". Without a code the system language decides,
// from `preferred_ui_languages`.
std::string normalize_language_code(std::optional<std::string_view> code,
                                    std::span<const std::string> preferred_ui_languages = {});

// Counts: a text with plural forms holds them separated by "|", in the order of the language's plural
// categories: one, other; in Polish one, few, many. French counts 0 with 1.
std::size_t plural_form_count(std::string_view code);
// Which form of a text with plural forms says `count` in the language `code`.
std::size_t plural_form(std::string_view code, std::uint64_t count);

// The texts of `table` by key, with each key that only `fallback` holds taking its text from there. The map
// points into both tables.
std::unordered_map<std::string_view, std::string_view> merged_texts(std::span<const CatalogEntry> table,
                                                                    std::span<const CatalogEntry> fallback);

// Looks interface texts up by key in the table of the active language.
class Localizer {
  public:
    // Without a code the system language decides, from `preferred_ui_languages`.
    explicit Localizer(std::optional<std::string_view> code,
                       std::span<const std::string> preferred_ui_languages = {});

    // Chooses the language as the constructor does and discards the previous texts.
    void set_language(std::string_view code);

    // The active code: always one of the six codes of SUPPORTED_LANGUAGES.
    const std::string& language_code() const { return language_code_; }

    // The text of `key` in the active language; the English text when the active table lacks the key, and the
    // key itself when no table holds it.
    std::string text(std::string_view key) const;

    // The text of `key` with every "{i}" replaced by args[i], for i = 0, 1, ... in turn; a placeholder
    // without an argument stays as it is.
    std::string format(std::string_view key, const std::vector<std::string>& args) const;
    // `format` of the form of a text with plural forms that says `count` (a text without forms as it is).
    std::string format_count(std::string_view key, std::uint64_t count,
                             const std::vector<std::string>& args) const;

    // The text of `key` as the caption of a label or a button: a "&" before the letter of its access key, and
    // every "&" of the text doubled (the toolkits' mnemonic convention). The letter marked is the first that
    // starts a word of three or more characters, else its first occurrence; without an access key, or when
    // the letter is not in the text, nothing is marked.
    std::string caption(std::string_view key) const;

  private:
    void load(std::string code);

    std::string language_code_;
    // Point into the static tables; own no text.
    std::unordered_map<std::string_view, std::string_view> texts_;
    std::unordered_map<std::string_view, char> access_keys_;
};

// The outermost message of `error` as the user reads it: its catalog wording in the language of `words`,
// or, for an error without one, its message as it is.
std::string error_text(const Error& error, const Localizer& words);

}  // namespace cw
