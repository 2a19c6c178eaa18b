// The Linux adapters; the Windows build has its own.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include "core/scratch_folder.hpp"
#include "fake_environment.hpp"
#include "platform/linux/linux_platform.hpp"
#include "platform/linux/secret_service_key_store.hpp"
#include "platform/linux/sodium_token_protector.hpp"
#include "platform/linux/token_key.hpp"

namespace cw {
namespace {

using testing::fake_environment;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

SodiumTokenProtector key_file_protector(const std::filesystem::path& key_file) {
    std::vector<std::unique_ptr<TokenKeyStore>> stores;
    stores.push_back(std::make_unique<KeyFileStore>(key_file));
    return SodiumTokenProtector(std::move(stores));
}

TEST(KeyFileProtector, RoundTripCreatesAPrivateKeyFile) {
    ScratchFolder scratch;
    const auto key_file = scratch / "data/CratewiseClient/token.key";
    auto protector = key_file_protector(key_file);

    auto blob = protector.protect("secret-token");
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    EXPECT_EQ(blob->size(), 1u + 24u + 16u + 12u);
    EXPECT_EQ(static_cast<unsigned char>((*blob)[0]), 1);
    EXPECT_EQ(blob->find("secret-token"), std::string::npos);

    EXPECT_EQ(read_file(key_file).size(), 32u);
    EXPECT_EQ(mode_of(key_file), 0600u);
    EXPECT_EQ(mode_of(key_file.parent_path()), 0700u);
    // Nothing but the key is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(key_file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    auto plain = protector.unprotect(*blob);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, "secret-token");

    // The same key serves the next token; each blob has its own nonce.
    auto second = protector.protect("secret-token");
    ASSERT_TRUE(second.ok());
    EXPECT_NE(*second, *blob);
    EXPECT_EQ(*protector.unprotect(*second), "secret-token");
}

TEST(KeyFileProtector, AnotherUsersKeyOrDamagedBlobGivesNothing) {
    ScratchFolder scratch;
    auto mine = key_file_protector(scratch / "me/token.key");
    auto theirs = key_file_protector(scratch / "them/token.key");
    auto blob = mine.protect("secret-token");
    ASSERT_TRUE(blob.ok());
    ASSERT_TRUE(theirs.protect("other").ok());

    auto foreign = theirs.unprotect(*blob);
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().message(), "failed to unprotect token");

    std::string tampered = *blob;
    tampered.back() = static_cast<char>(tampered.back() ^ 1);
    std::string wrong_version = *blob;
    wrong_version[0] = 2;
    for (const std::string& bad : {tampered, wrong_version, blob->substr(0, 40), std::string()}) {
        EXPECT_FALSE(mine.unprotect(bad).ok());
    }
}

TEST(KeyFileProtector, LostKeyFileMeansNoTokenAndANewKey) {
    ScratchFolder scratch;
    const auto key_file = scratch / "token.key";
    auto protector = key_file_protector(key_file);
    auto blob = protector.protect("secret-token");
    ASSERT_TRUE(blob.ok());
    std::filesystem::remove(key_file);
    EXPECT_FALSE(protector.unprotect(*blob).ok());
    EXPECT_FALSE(std::filesystem::exists(key_file));  // reading never creates a key
    ASSERT_TRUE(protector.protect("next").ok());
    EXPECT_TRUE(std::filesystem::exists(key_file));
}

TEST(KeyFileStore, ExistingKeyIsNeverOverwritten) {
    // Also where the file system has no hard links, or not even an exclusive rename.
    for (const NoReplaceWays ways : {NoReplaceWays{}, NoReplaceWays{.hard_link = false},
                                     NoReplaceWays{.hard_link = false, .exclusive_rename = false}}) {
        ScratchFolder scratch;
        const auto key_file = scratch / "keys/token.key";
        KeyFileStore first(key_file, ways);
        KeyFileStore second(key_file, ways);
        TokenKey a = TokenKey::generate();
        TokenKey b = TokenKey::generate();
        auto created = first.create(a);
        ASSERT_TRUE(created.ok()) << created.error().message();
        EXPECT_TRUE(*created == a);
        // A second instance that lost the race takes the key that is there.
        auto taken = second.create(b);
        ASSERT_TRUE(taken.ok());
        EXPECT_TRUE(*taken == a);
        EXPECT_FALSE(*taken == b);
        // Only the key file is left, private to the user.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(key_file.parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::vector<std::string>{"token.key"});
        EXPECT_EQ(mode_of(key_file), 0600u);
    }
}

TEST(KeyFileStore, DamagedOrUnusableKeyFileIsAnError) {
    ScratchFolder scratch;
    write_file(scratch / "short.key", "too short");
    EXPECT_FALSE(KeyFileStore(scratch / "short.key").find().ok());
    write_file(scratch / "long.key", std::string(33, 'k'));
    EXPECT_FALSE(KeyFileStore(scratch / "long.key").find().ok());
    // A symbolic link in place of the key file is not followed.
    write_file(scratch / "elsewhere", std::string(32, 'k'));
    std::filesystem::create_symlink(scratch / "elsewhere", scratch / "link.key");
    EXPECT_FALSE(KeyFileStore(scratch / "link.key").find().ok());
    // A key file that cannot be created (its folder would sit under a regular file) fails protect.
    write_file(scratch / "plain", "x");
    auto protector = key_file_protector(scratch / "plain/CratewiseClient/token.key");
    EXPECT_FALSE(protector.protect("secret-token").ok());
}

TEST(LinuxPlatformToken, WithoutASessionBusTheKeyFileServes) {
    ScratchFolder scratch;
    LinuxPlatform::Options options;
    options.environment = fake_environment({{"HOME", (scratch / "home").string()}});
    LinuxPlatform platform(options);
    auto blob = platform.token_protector().protect("secret-token");
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    EXPECT_EQ(*platform.token_protector().unprotect(*blob), "secret-token");
    EXPECT_TRUE(std::filesystem::exists(scratch / "home/.local/share/CratewiseClient/token.key"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "home/.config"));
}

TEST(SecretServiceKeyStore, NoBusIsNoticedWithoutDbus) {
    ScratchFolder scratch;
    SecretServiceKeyStore none(fake_environment({}));
    EXPECT_FALSE(none.has_session_bus());
    auto found = none.find();
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().message(), "no D-Bus session");
    // A runtime folder without a bus socket does not count either.
    SecretServiceKeyStore empty_runtime(fake_environment({{"XDG_RUNTIME_DIR", scratch.path().string()}}));
    EXPECT_FALSE(empty_runtime.has_session_bus());
}

// Points the process's session bus address somewhere else for one test (GLib reads the real environment).
class BusAddress {
  public:
    explicit BusAddress(const std::string& address) {
        if (const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            previous_ = saved;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~BusAddress() {
        if (previous_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", previous_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }

  private:
    std::optional<std::string> previous_;
};

// A bus that takes the connection but never says a word: the time-out ends the wait, and the store does not
// wait again in the same run.
TEST(SecretServiceKeyStore, SilentBusIsGivenUpOn) {
    if (std::getenv("CRATEWISE_TEST_KEYRING") != nullptr) {
        GTEST_SKIP() << "a real session bus is in use";
    }
    ScratchFolder scratch;
    const std::string socket_path = (scratch / "silent-bus").string();
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof where.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), where.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ASSERT_EQ(::listen(listener, 8), 0);

    const std::string address = "unix:path=" + socket_path;
    BusAddress bus(address);
    SecretServiceKeyStore::Timeouts timeouts;
    timeouts.connect = std::chrono::milliseconds(300);
    SecretServiceKeyStore store(fake_environment({{"DBUS_SESSION_BUS_ADDRESS", address}}), timeouts);
    EXPECT_FALSE(store.find().ok());
    auto again = store.find();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message(), "the keyring did not answer");
    ::close(listener);
}

// A bus address that leads nowhere fails at once instead of waiting.
TEST(SecretServiceKeyStore, DeadBusFailsAndTheKeyFileServes) {
    if (std::getenv("CRATEWISE_TEST_KEYRING") != nullptr) {
        GTEST_SKIP() << "a real session bus is in use";
    }
    ScratchFolder scratch;
    const std::string address = "unix:path=" + (scratch / "no-bus").string();
    std::optional<BusAddress> bus(std::in_place, address);

    auto env = fake_environment({{"DBUS_SESSION_BUS_ADDRESS", address}});
    std::vector<std::unique_ptr<TokenKeyStore>> stores;
    stores.push_back(std::make_unique<SecretServiceKeyStore>(env));
    stores.push_back(std::make_unique<KeyFileStore>(scratch / "token.key"));
    SodiumTokenProtector protector(std::move(stores));
    auto blob = protector.protect("secret-token");
    bus.reset();
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    EXPECT_TRUE(std::filesystem::exists(scratch / "token.key"));
    EXPECT_EQ(*protector.unprotect(*blob), "secret-token");
}

}  // namespace
}  // namespace cw

#endif  // _WIN32
