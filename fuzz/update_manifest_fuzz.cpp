// The update manifest from the maker's server, and the version texts inside it.
#include <string>

#include "core/text/text.hpp"
#include "core/update/update.hpp"
#include "fuzz_check.hpp"

using namespace cw;

namespace {

void check_version(std::string_view text) {
    auto version = parse_version(text);
    if (!version) {
        return;
    }
    FUZZ_CHECK(!version->empty());
    FUZZ_CHECK(text::is_valid_utf8(text));
    FUZZ_CHECK(compare_versions(*version, *version) == 0);
    // A trailing ".0" changes nothing.
    auto longer = *version;
    longer.push_back(0);
    FUZZ_CHECK(compare_versions(*version, longer) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const Localizer words("de");
    const std::string_view text = fuzz::as_text(data, size);
    check_version(text);

    auto manifest = parse_update_manifest(text);
    if (!manifest) {
        return 0;
    }
    FUZZ_CHECK(text::is_valid_utf8(text));
    // Nothing may follow the object but white space; a NUL byte is not white space.
    FUZZ_CHECK(text.find('\0') == std::string_view::npos);
    check_version(manifest->version);
    if (auto version = parse_version(manifest->version)) {
        for (std::string_view current : {"0.0.1", "0.2.0", "99.0"}) {
            const int order = compare_versions(*version, *parse_version(current));
            FUZZ_CHECK(order == -compare_versions(*parse_version(current), *version));
            UpdateCheckResult result = update_check_result(*manifest, current, words);
            FUZZ_CHECK(result.update_available == (order > 0));
            FUZZ_CHECK(text::is_valid_utf8(result.message) && text::is_valid_utf8(result.details));
        }
    }
    return 0;
}
