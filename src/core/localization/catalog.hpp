#pragma once

#include <span>
#include <string_view>

namespace cw {

// One (key, text) pair of a built-in message table. Keys are ASCII UpperCamelCase, texts UTF-8.
struct CatalogEntry {
    std::string_view key;
    std::string_view text;
};

// The built-in table of a language ("de", "en", "es", "fr", "it" or "pl"); any other code gives English.
// Every table is sorted by key in byte order; English holds every key, and so does each translation (a key
// one of them still lacks is shown in English).
std::span<const CatalogEntry> catalog_table(std::string_view code);

// The access key of the caption of a label or a button: an ASCII letter or digit of its text.
struct AccessKey {
    std::string_view key;
    char letter;
};

// The access keys of a language, sorted by key in byte order; any other code gives English.
std::span<const AccessKey> access_key_table(std::string_view code);

}  // namespace cw
