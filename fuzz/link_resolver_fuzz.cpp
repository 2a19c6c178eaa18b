// Pasted links: the resolver and the decoding of user names taken from them.
#include <string>

#include "core/link_resolver/link_resolver.hpp"
#include "core/text/text.hpp"
#include "fuzz_check.hpp"

using namespace cw;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const LinkResolver resolver = [] {
        auto created = LinkResolver::create();
        FUZZ_CHECK(created.ok());
        return std::move(*created);
    }();
    const std::string_view link = fuzz::as_text(data, size);

    auto target = resolver.resolve(link);
    if (target) {
        FUZZ_CHECK(target->kind != EntityKind::Unsupported);
        FUZZ_CHECK(text::is_valid_utf8(target->name));
        if (target->kind == EntityKind::UserProfile) {
            FUZZ_CHECK(!target->id.has_value());
        } else {
            FUZZ_CHECK(target->name.empty());
        }
    } else {
        const std::string message = target.error().message();
        FUZZ_CHECK(message == kMissingUrlMessage || message == kInvalidUrlMessage ||
                   message == kNotDiscogsUrlMessage || message == kUnsupportedLinkMessage);
    }

    const std::string name = percent_decode_name(link);
    FUZZ_CHECK(text::is_valid_utf8(name));
    // Without escapes, valid text comes back unchanged.
    if (link.find('%') == std::string_view::npos && text::is_valid_utf8(link)) {
        FUZZ_CHECK(name == link);
    }
    return 0;
}
