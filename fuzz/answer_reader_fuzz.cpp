// A service answer body as the request layer reads it: the UTF-8 check of the transport, then one JSON
// value at most 128 levels deep, then the service's "message" rule.
#include <string>

#include "core/client/discogs_client.hpp"
#include "core/text/text.hpp"
#include "fuzz_check.hpp"

using namespace cw;

namespace {

std::size_t depth(const Json& value) {
    std::size_t deepest = 0;
    if (value.is_structured()) {
        for (const Json& child : value) {
            deepest = std::max(deepest, depth(child));
        }
        return deepest + 1;
    }
    return 0;
}

bool carries_message(const Json& value) {
    if (!value.is_object()) {
        return false;
    }
    auto it = value.find("message");
    return it != value.end() && it->is_string() && !text::is_blank(it->get_ref<const std::string&>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view body = fuzz::as_text(data, size);
    if (!text::is_valid_utf8(body)) {
        // The transport refuses such a body before it is parsed.
        return 0;
    }
    auto answer = parse_answer(body);

    // The same text through the JSON library alone, which has no depth limit of its own (its parser does
    // not recurse, so any depth is safe here).
    int nesting = 0;
    Json reference = Json::parse(
        body.begin(), body.end(),
        [&nesting](int level, Json::parse_event_t event, Json&) {
            if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
                nesting = std::max(nesting, level + 1);
            }
            return true;
        },
        false);
    // The library alone also stops at a NUL byte, which no JSON text may hold.
    const bool well_formed = !reference.is_discarded() && body.find('\0') == std::string_view::npos;

    if (answer) {
        FUZZ_CHECK(well_formed);
        FUZZ_CHECK(*answer == reference);
        FUZZ_CHECK(!carries_message(*answer));
        FUZZ_CHECK(depth(*answer) <= 128);
        // What was read is printable as it is shown in the raw view.
        FUZZ_CHECK(text::is_valid_utf8(answer->dump(2)));
        return 0;
    }
    const std::string message = answer.error().message();
    FUZZ_CHECK(!well_formed || nesting > 128 || carries_message(reference));
    if (well_formed && nesting <= 128 && carries_message(reference)) {
        FUZZ_CHECK(message == std::string(kServiceMessagePrefix) +
                                  reference.at("message").get_ref<const std::string&>());
    } else {
        FUZZ_CHECK(message == kParseFailedMessage);
    }
    return 0;
}
