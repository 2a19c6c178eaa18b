// The stored token: base64 text as a settings file may hold it, read back through the real protector.
#include <sodium.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/base64.hpp"
#include "core/settings/settings.hpp"
#include "core/text/text.hpp"
#include "fuzz_check.hpp"
#include "platform/linux/sodium_token_protector.hpp"

using namespace cw;

namespace {

// One fixed key, so that blobs made in one run read back in the next.
class FixedKeyStore : public TokenKeyStore {
  public:
    Result<std::optional<TokenKey>> find() override {
        TokenKey::Bytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<unsigned char>(i * 7 + 1);
        }
        return std::optional<TokenKey>(TokenKey(bytes));
    }
    Result<TokenKey> create(const TokenKey& fresh) override { return fresh; }
};

SodiumTokenProtector& protector() {
    static SodiumTokenProtector instance = [] {
        std::vector<std::unique_ptr<TokenKeyStore>> stores;
        stores.push_back(std::make_unique<FixedKeyStore>());
        return SodiumTokenProtector(std::move(stores));
    }();
    return instance;
}

SettingsStore& store() {
    // A folder that does not exist: the store starts from the defaults and nothing is ever saved.
    static SettingsStore instance =
        SettingsStore::load(std::filesystem::temp_directory_path() / "cratewise-fuzz-absent", protector());
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input = fuzz::as_text(data + 1, size - 1);

    auto decoded = base64_decode(input);
    if (decoded) {
        FUZZ_CHECK(decoded->size() <= input.size());
        auto again = base64_decode(base64_encode(*decoded));
        FUZZ_CHECK(again && *again == *decoded);
    } else {
        const std::string message = decoded.error().message();
        FUZZ_CHECK(message == "invalid base64 length" || message == "invalid base64 character");
    }

    SettingsStore& settings = store();
    if (data[0] % 2 == 0) {
        // Whatever the file holds.
        settings.settings().encrypted_token = std::string(input);
        auto token = settings.token();
        FUZZ_CHECK(!token || text::is_valid_utf8(*token));
    } else {
        // A token the user typed goes in and comes out trimmed.
        auto stored = settings.set_token(input);
        FUZZ_CHECK(stored.ok());
        auto token = settings.token();
        if (text::is_blank(input)) {
            FUZZ_CHECK(!token && settings.settings().encrypted_token.empty());
        } else if (text::is_valid_utf8(input)) {
            FUZZ_CHECK(token && *token == text::trim(input));
        } else {
            FUZZ_CHECK(!token);
        }
    }
    return 0;
}
