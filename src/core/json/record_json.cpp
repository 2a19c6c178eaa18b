#include "core/json/record_json.hpp"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cw {

namespace {

// No record of ours nests anywhere near this deep. A member that does is refused before it is built, so a
// hostile document cannot make the reader build a huge tree only to reject its type afterwards.
constexpr std::size_t kMaxNesting = 128;

// A token the parser would refuse although the JSON grammar allows it: a number too large for a double, or a
// string with an unpaired UTF-16 surrogate escape. Each is replaced by a harmless token of the same length
// before parsing, so that an unknown member holding one can be skipped; the reader still refuses it anywhere
// else.
struct Unreadable {
    std::size_t begin;
    std::string_view problem;
};

// The value of a hexadecimal digit; none for another character.
std::optional<unsigned> hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The code unit of a Unicode escape (a backslash, "u" and four hex digits) at `at`; none when there is none.
std::optional<unsigned> escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const auto digit = hex_value(text[i]);
        if (!digit) {
            return std::nullopt;
        }
        unit = unit * 16 + *digit;
    }
    return unit;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `token` is a number by the JSON grammar.
bool is_json_number(std::string_view token) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < token.size() && is_digit(token[i])) {
            ++i;
        }
        return i > start;
    };
    if (i < token.size() && token[i] == '-') {
        ++i;
    }
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == token.size();
}

// Whether the number is beyond the double range, as the parser reads it (with the C library, in the
// current locale's notation).
bool overflows(std::string_view token) {
    std::string number(token);
    const char point = *std::localeconv()->decimal_point;
    std::replace(number.begin(), number.end(), '.', point);
    return std::isinf(std::strtod(number.c_str(), nullptr));
}

// Replaces the unreadable tokens of `text` in place and lists them in order.
std::vector<Unreadable> neutralise_unreadable_tokens(std::string& text) {
    std::vector<Unreadable> found;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '"') {
                if (text[j] != '\\') {
                    ++j;
                    continue;
                }
                const auto unit = escape_at(text, j);
                if (!unit) {
                    j += 2;
                    continue;
                }
                if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                    const auto low = escape_at(text, j + 6);
                    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                        j += 12;
                        continue;
                    }
                } else if (*unit < 0xDC00 || *unit > 0xDFFF) {
                    j += 6;
                    continue;
                }
                if (found.empty() || found.back().begin != i) {
                    found.push_back(Unreadable{i, "unpaired UTF-16 surrogate in a string"});
                }
                text.replace(j, 6, "\\uFFFD");
                j += 6;
            }
            i = j + 1;
        } else if (c == '-' || is_digit(c)) {
            std::size_t j = i;
            while (j < text.size() && (is_digit(text[j]) || text[j] == '-' || text[j] == '+' ||
                                       text[j] == '.' || text[j] == 'e' || text[j] == 'E')) {
                ++j;
            }
            const std::string_view token = std::string_view(text).substr(i, j - i);
            if (is_json_number(token) && overflows(token)) {
                found.push_back(Unreadable{i, "number out of the double range"});
                // "0e000...", with the sign kept: a valid number of the same length.
                const std::size_t sign = c == '-' ? 1 : 0;
                text.replace(i + sign, j - i - sign, "0e" + std::string(j - i - sign - 2, '0'));
            }
            i = j;
        } else {
            ++i;
        }
    }
    return found;
}

// Reads characters for the parser and tells how far it has read, so that the events can be matched to the
// tokens they come from.
class TrackedInput {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedInput(const char* at, const char** read_up_to) : at_(at), read_up_to_(read_up_to) {}
    reference operator*() const { return *at_; }
    TrackedInput& operator++() {
        ++at_;
        *read_up_to_ = at_;
        return *this;
    }
    TrackedInput operator++(int) {
        TrackedInput before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedInput& other) const { return at_ == other.at_; }
    bool operator!=(const TrackedInput& other) const { return at_ != other.at_; }

  private:
    const char* at_;
    const char** read_up_to_;
};

// Builds the document from the parser's events, refusing duplicate known members and dropping unknown ones
// without building them.
class RecordSax {
  public:
    RecordSax(const IsUnknownMember& is_unknown, const std::vector<Unreadable>& unreadable, const char* begin,
              const char* const* read_up_to)
        : is_unknown_(is_unknown), unreadable_(unreadable), begin_(begin), read_up_to_(read_up_to) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string& /*text*/) { return put(Json(value)); }
    bool string(std::string& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*size*/) { return open(Json::object(), true); }
    bool start_array(std::size_t /*size*/) { return open(Json::array(), false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        if (skip_depth_ > 0) {
            return pass_unreadable(true);
        }
        path_.back() = name;
        const bool unknown = is_unknown_ && is_unknown_(path_);
        if (!pass_unreadable(unknown)) {
            return false;
        }
        if (unknown) {
            skip_next_ = true;
            return true;
        }
        if (!frames_.back().seen.insert(std::move(name)).second) {
            error_ = "duplicate member \"" + path_.back() + "\"";
            return false;
        }
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                     const nlohmann::detail::exception& ex) {
        error_ = ex.what();
        return false;
    }

    Result<Json> result() && {
        if (error_) {
            return Error(*error_);
        }
        return std::move(root_);
    }

  private:
    struct Frame {
        Json* value;
        bool is_object;
        std::set<std::string> seen;
    };

    // Places a finished value where the parser is: the root, the end of an array or the current member.
    Json* place(Json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& top = frames_.back();
        if (top.is_object) {
            Json& slot = (*top.value)[path_.back()];
            slot = std::move(value);
            return &slot;
        }
        top.value->push_back(std::move(value));
        return &top.value->back();
    }

    // Passes over the unreadable tokens the parser has read by now: they belong to the event being handled,
    // which is refused unless its value is dropped.
    bool pass_unreadable(bool dropped) {
        const auto read = static_cast<std::size_t>(*read_up_to_ - begin_);
        for (; next_unreadable_ < unreadable_.size() && unreadable_[next_unreadable_].begin < read;
             ++next_unreadable_) {
            if (!dropped) {
                error_ = std::string(unreadable_[next_unreadable_].problem);
                return false;
            }
        }
        return true;
    }

    bool put(Json value) {
        if (!pass_unreadable(skip_depth_ > 0 || skip_next_)) {
            return false;
        }
        if (skip_depth_ > 0) {
            return true;
        }
        if (skip_next_) {
            skip_next_ = false;
            return true;
        }
        place(std::move(value));
        return true;
    }

    bool open(Json empty, bool is_object) {
        if (skip_depth_ > 0 || skip_next_) {
            skip_next_ = false;
            ++skip_depth_;
            return true;
        }
        if (frames_.size() == kMaxNesting) {
            error_ = "JSON nested deeper than " + std::to_string(kMaxNesting) + " levels";
            return false;
        }
        Json* value = place(std::move(empty));
        frames_.push_back(Frame{value, is_object, {}});
        path_.push_back(is_object ? std::string() : std::string("[]"));
        return true;
    }

    bool close() {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        frames_.pop_back();
        path_.pop_back();
        return true;
    }

    const IsUnknownMember& is_unknown_;
    const std::vector<Unreadable>& unreadable_;
    std::size_t next_unreadable_ = 0;
    const char* begin_;
    const char* const* read_up_to_;
    Json root_;
    std::vector<Frame> frames_;
    // Beside each open frame: the member being read, or "[]" for an array. Kept as the parser goes, so that
    // asking about a member costs the same at any depth.
    JsonPath path_;
    std::size_t skip_depth_ = 0;
    bool skip_next_ = false;
    std::optional<std::string> error_;
};

}  // namespace

Result<Json> parse_record_json(std::string_view text, const IsUnknownMember& is_unknown) {
    // The parser would pass over a byte-order mark silently; our files never start with one.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return Error("byte-order mark before the JSON value");
    }
    // The parser takes a NUL byte for the end of the text and would pass over whatever follows it.
    if (text.find('\0') != std::string_view::npos) {
        return Error("NUL byte in the JSON text");
    }
    std::string readable(text);
    const std::vector<Unreadable> unreadable = neutralise_unreadable_tokens(readable);
    const char* begin = readable.data();
    const char* read_up_to = begin;
    RecordSax sax(is_unknown, unreadable, begin, &read_up_to);
    try {
        Json::sax_parse(TrackedInput(begin, &read_up_to), TrackedInput(begin + readable.size(), &read_up_to),
                        &sax, nlohmann::detail::input_format_t::json, true, false);
    } catch (const std::exception& ex) {
        return Error(ex.what());
    }
    return std::move(sax).result();
}

Result<std::string> json_variant_name(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        return value.begin().key();
    }
    return Error(std::string("expected a variant name, found ") + value.type_name());
}

}  // namespace cw
