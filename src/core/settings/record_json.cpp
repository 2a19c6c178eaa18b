#include "core/settings/record_json.hpp"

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

// Builds the document from the parser's events, refusing duplicate known members and dropping unknown ones
// without building them.
class RecordSax {
  public:
    explicit RecordSax(const IsUnknownMember& is_unknown) : is_unknown_(is_unknown) {}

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
            return true;
        }
        path_.back() = name;
        if (is_unknown_ && is_unknown_(path_)) {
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

    bool put(Json value) {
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
    RecordSax sax(is_unknown);
    try {
        Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, true, false);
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
