#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "core/json/json_helpers.hpp"

namespace cw {

// Where a member sits in a document: the member names from the root down, "[]" standing for an array element.
using JsonPath = std::vector<std::string>;

// Answers whether the member at `path` (its own name last) is unknown to the record being read.
using IsUnknownMember = std::function<bool(const JsonPath& path)>;

// Reads one JSON value that is one of our own records: white space may follow it, nothing else; a byte-order
// mark is refused. A known member given twice in one object is an error. Unknown members are skipped with all
// they contain (they are neither kept nor checked, however deep). What is kept may nest at most 128 levels.
// Types are left to the caller.
Result<Json> parse_record_json(std::string_view text, const IsUnknownMember& is_unknown);

// The variant name of a stored enumeration value: the name as a string, or an object whose only member is
// the name with null as its value.
Result<std::string> json_variant_name(const Json& value);

}  // namespace cw
