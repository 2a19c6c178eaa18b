// Pasted links: the resolver and the decoding of user names taken from them.
#include <cstdint>
#include <string>

#include "core/link_resolver/link_resolver.hpp"
#include "core/text/text.hpp"
#include "fuzz_check.hpp"

using namespace cw;

namespace {

// The word of the link's path that names the kind; a plural names it too.
std::string_view kind_word(EntityKind kind) {
    switch (kind) {
        case EntityKind::Release:
            return "/release";
        case EntityKind::Master:
            return "/master";
        case EntityKind::Artist:
            return "/artist";
        case EntityKind::Label:
            return "/label";
        case EntityKind::UserProfile:
            return "/user";
        case EntityKind::Unsupported:
            break;
    }
    return "unsupported";
}

// Whether `link` has "<word>[s]/<digits>" whose digits, leading zeros aside, read `id`.
bool names_id(std::string_view link, std::string_view word, std::int64_t id) {
    const std::string digits = std::to_string(id);
    for (std::size_t at = link.find(word); at != std::string_view::npos; at = link.find(word, at + 1)) {
        std::size_t start = at + word.size();
        if (start < link.size() && link[start] == 's') {
            ++start;
        }
        if (start >= link.size() || link[start] != '/') {
            continue;
        }
        ++start;
        std::size_t end = start;
        while (end < link.size() && link[end] >= '0' && link[end] <= '9') {
            ++end;
        }
        std::string_view run = link.substr(start, end - start);
        while (run.size() > 1 && run.front() == '0') {
            run.remove_prefix(1);
        }
        if (run == digits) {
            return true;
        }
    }
    return false;
}

}  // namespace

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
        FUZZ_CHECK(text::ascii_lower(link).find(kServiceWebDomain) != std::string::npos);
        // What the link names is what it opens: the kind's word and the id's digits are in it.
        FUZZ_CHECK(link.find(kind_word(target->kind)) != std::string_view::npos);
        if (target->kind == EntityKind::UserProfile) {
            FUZZ_CHECK(!target->id.has_value());
            if (link.find('%') == std::string_view::npos && text::is_valid_utf8(link)) {
                FUZZ_CHECK(!target->name.empty() && link.find("/" + target->name) != std::string_view::npos);
            }
        } else {
            FUZZ_CHECK(target->name.empty());
            if (target->id) {
                FUZZ_CHECK(names_id(link, kind_word(target->kind), *target->id));
            }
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
