// The Linux adapters; the Windows build has its own.
#ifndef _WIN32

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/scratch_folder.hpp"
#include "platform/linux/linux_platform.hpp"
#include "platform/linux/secret_service_key_store.hpp"
#include "platform/linux/sodium_token_protector.hpp"

// These run against a real Secret Service: a private D-Bus session with an unlocked GNOME Keyring of its own,
// which tests/platform/with_keyring.sh starts (CRATEWISE_TEST_KEYRING is set there).

namespace cw {
namespace {

using testing::ScratchFolder;

class Keyring : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("CRATEWISE_TEST_KEYRING") == nullptr) {
            GTEST_SKIP() << "needs the private keyring session of with_keyring.sh";
        }
        ASSERT_TRUE(SecretServiceKeyStore(process_environment_variable).remove().ok());
    }
};

TEST_F(Keyring, KeyLivesInTheKeyringNotInAFile) {
    ScratchFolder scratch;
    std::vector<std::unique_ptr<TokenKeyStore>> stores;
    stores.push_back(std::make_unique<SecretServiceKeyStore>(process_environment_variable));
    stores.push_back(std::make_unique<KeyFileStore>(scratch / "token.key"));
    SodiumTokenProtector protector(std::move(stores));

    auto blob = protector.protect("secret-token");
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    EXPECT_FALSE(std::filesystem::exists(scratch / "token.key"));

    // A fresh store (the next run) finds the same key in the keyring.
    SecretServiceKeyStore next_run(process_environment_variable);
    auto found = next_run.find();
    ASSERT_TRUE(found.ok()) << found.error().full_text();
    ASSERT_TRUE(found->has_value());

    std::vector<std::unique_ptr<TokenKeyStore>> keyring_only;
    keyring_only.push_back(std::make_unique<SecretServiceKeyStore>(process_environment_variable));
    SodiumTokenProtector reader(std::move(keyring_only));
    auto plain = reader.unprotect(*blob);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(*plain, "secret-token");
}

TEST_F(Keyring, TokenMadeWithTheKeyFileStaysReadableOnceTheKeyringAnswers) {
    ScratchFolder scratch;
    std::vector<std::unique_ptr<TokenKeyStore>> file_only;
    file_only.push_back(std::make_unique<KeyFileStore>(scratch / "token.key"));
    auto blob = SodiumTokenProtector(std::move(file_only)).protect("secret-token");
    ASSERT_TRUE(blob.ok());

    std::vector<std::unique_ptr<TokenKeyStore>> both;
    both.push_back(std::make_unique<SecretServiceKeyStore>(process_environment_variable));
    both.push_back(std::make_unique<KeyFileStore>(scratch / "token.key"));
    SodiumTokenProtector protector(std::move(both));
    EXPECT_EQ(*protector.unprotect(*blob), "secret-token");
    // The key file keeps serving rather than a second key appearing in the keyring.
    ASSERT_TRUE(protector.protect("next").ok());
    auto in_keyring = SecretServiceKeyStore(process_environment_variable).find();
    ASSERT_TRUE(in_keyring.ok());
    EXPECT_FALSE(in_keyring->has_value());
}

TEST_F(Keyring, PlatformUsesTheKeyring) {
    ScratchFolder scratch;
    LinuxPlatform platform;
    auto blob = platform.token_protector().protect("secret-token");
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    EXPECT_EQ(*platform.token_protector().unprotect(*blob), "secret-token");
    auto in_keyring = SecretServiceKeyStore(process_environment_variable).find();
    ASSERT_TRUE(in_keyring.ok());
    EXPECT_TRUE(in_keyring->has_value());
}

// These run against fake_keyring.py, which answers each search late: tests/platform/with_keyring.sh --fake
// starts it and sets CRATEWISE_TEST_FAKE_KEYRING to the delay in milliseconds. The stores' own time-outs
// decide whether they wait for it, so no test waits long.
class FakeKeyring : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* delay = std::getenv("CRATEWISE_TEST_FAKE_KEYRING");
        if (delay == nullptr) {
            GTEST_SKIP() << "needs the fake keyring session of with_keyring.sh --fake";
        }
        delay_ = std::chrono::milliseconds(std::atoi(delay));
        ASSERT_GT(delay_.count(), 0);
        ASSERT_TRUE(patient()->remove().ok());
    }

    // Waits for the slow answers.
    std::unique_ptr<SecretServiceKeyStore> patient() const {
        return std::make_unique<SecretServiceKeyStore>(
            process_environment_variable,
            SecretServiceKeyStore::Timeouts{.connect = std::chrono::seconds(30), .operation = delay_ * 100});
    }
    // Gives up long before a search is answered.
    std::unique_ptr<SecretServiceKeyStore> impatient() const {
        return std::make_unique<SecretServiceKeyStore>(
            process_environment_variable,
            SecretServiceKeyStore::Timeouts{.connect = std::chrono::seconds(30), .operation = delay_ / 20});
    }

    static SodiumTokenProtector protector_of(std::unique_ptr<TokenKeyStore> first,
                                             std::unique_ptr<TokenKeyStore> second = nullptr) {
        std::vector<std::unique_ptr<TokenKeyStore>> stores;
        stores.push_back(std::move(first));
        if (second) {
            stores.push_back(std::move(second));
        }
        return SodiumTokenProtector(std::move(stores));
    }

    // How many searches the fake has been asked so far. The same bus connection as libsecret's, so every
    // search sent before is counted.
    static unsigned searches() {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        EXPECT_NE(bus, nullptr);
        if (bus == nullptr) {
            g_error_free(error);
            return 0;
        }
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "test.FakeKeyring", "Searches",
            nullptr, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
        g_object_unref(bus);
        EXPECT_NE(reply, nullptr);
        if (reply == nullptr) {
            g_error_free(error);
            return 0;
        }
        guint32 count = 0;
        g_variant_get(reply, "(u)", &count);
        g_variant_unref(reply);
        return count;
    }

    // Keeps the fake's later searches unanswered (an unlock prompt nobody answers) or lets them all go.
    static void hold(bool held) {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_NE(bus, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "test.FakeKeyring", "Hold",
            g_variant_new("(b)", held), nullptr, G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
        g_object_unref(bus);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
    }

    std::chrono::milliseconds delay_{0};
};

// Closing while the keyring holds its answer (an unlock prompt) stops the wait at once, and the keyring is as
// it was: a key there is kept, none is stored.
TEST_F(FakeKeyring, AStoppedWaitEndsAtOnceAndLeavesTheKeyringAsItWas) {
    const struct {
        const char* name;
        bool key_there;
        std::function<bool(SecretServiceKeyStore&)> act;  // whether it succeeded
    } cases[] = {
        {"find", true, [](SecretServiceKeyStore& store) { return store.find().ok(); }},
        {"create", false,
         [](SecretServiceKeyStore& store) { return store.create(TokenKey::generate()).ok(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(patient()->remove().ok());
        std::optional<TokenKey> key;
        if (c.key_there) {
            auto created = patient()->create(TokenKey::generate());
            ASSERT_TRUE(created.ok()) << created.error().full_text();
            key = *created;
        }
        const unsigned before = searches();
        hold(true);
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        bool succeeded = true;
        // The program's own limits: a minute for an unlock prompt.
        SecretServiceKeyStore store(process_environment_variable, SecretServiceKeyStore::Timeouts{},
                                    [&] { return !stop.load(); });
        std::thread waiting([&] {
            succeeded = c.act(store);
            done = true;
        });
        for (int wait = 0; searches() == before && wait < 2000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GT(searches(), before) << "the search never arrived";
        stop = true;
        for (int wait = 0; !done && wait < 4000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool ended = done.load();
        hold(false);
        waiting.join();
        EXPECT_TRUE(ended) << "the wait went on after the stop";
        EXPECT_FALSE(succeeded);
        auto found = patient()->find();
        ASSERT_TRUE(found.ok()) << found.error().full_text();
        EXPECT_EQ(*found, key);
    }
}

TEST_F(FakeKeyring, StalledKeyringIsWaitedForOncePerRun) {
    ScratchFolder scratch;
    const unsigned before = searches();
    SodiumTokenProtector protector =
        protector_of(impatient(), std::make_unique<KeyFileStore>(scratch / "token.key"));

    // The keyring lets the time-out pass, so the key goes to the file.
    auto blob = protector.protect("secret-token");
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    EXPECT_TRUE(std::filesystem::exists(scratch / "token.key"));
    // Every request reads the token; none of them waits for the keyring again.
    for (int request = 0; request < 5; ++request) {
        auto plain = protector.unprotect(*blob);
        ASSERT_TRUE(plain.ok());
        EXPECT_EQ(*plain, "secret-token");
    }
    ASSERT_TRUE(protector.protect("next-token").ok());
    EXPECT_EQ(searches() - before, 1u);
}

TEST_F(FakeKeyring, NoKeyInTheKeyringIsAskedOncePerRun) {
    ScratchFolder scratch;
    // A user of the key file: the key was made when the keyring was not there.
    ASSERT_TRUE(KeyFileStore(scratch / "token.key").create(TokenKey::generate()).ok());
    const unsigned before = searches();
    SodiumTokenProtector protector =
        protector_of(patient(), std::make_unique<KeyFileStore>(scratch / "token.key"));

    auto blob = protector.protect("secret-token");
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    for (int request = 0; request < 5; ++request) {
        auto plain = protector.unprotect(*blob);
        ASSERT_TRUE(plain.ok());
        EXPECT_EQ(*plain, "secret-token");
    }
    EXPECT_EQ(searches() - before, 1u);
    auto in_keyring = patient()->find();
    ASSERT_TRUE(in_keyring.ok());
    EXPECT_FALSE(in_keyring->has_value()) << "the key file keeps serving";
}

TEST_F(FakeKeyring, CreatingTakesTheKeyAnotherInstanceStoredMeanwhile) {
    auto first = patient();
    auto none = first->find();
    ASSERT_TRUE(none.ok());
    ASSERT_FALSE(none->has_value());

    auto other = patient()->create(TokenKey::generate());
    ASSERT_TRUE(other.ok()) << other.error().full_text();
    // The first store remembers that the keyring held no key, yet creating must not replace the other one.
    auto created = first->create(TokenKey::generate());
    ASSERT_TRUE(created.ok()) << created.error().full_text();
    EXPECT_EQ(*created, *other);
    auto found = patient()->find();
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ(**found, *other);
}

TEST_F(FakeKeyring, CreationWaitsForTheInstanceThatIsCreatingTheKey) {
    // Another instance between its check and its store holds the creation lock.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::filesystem::path lock_file = std::filesystem::path(runtime) / "CratewiseClient-keyring.lock";
    const int other = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    auto store = std::make_unique<SecretServiceKeyStore>(
        process_environment_variable,
        SecretServiceKeyStore::Timeouts{.connect = std::chrono::seconds(30), .operation = delay_ * 2});
    const unsigned before = searches();
    EXPECT_FALSE(store->create(TokenKey::generate()).ok());
    EXPECT_EQ(searches(), before) << "nothing is looked up or stored without the lock";
    ::close(other);
    // A time-out is a time-out: the store does not try again this run.
    EXPECT_FALSE(store->create(TokenKey::generate()).ok());
    EXPECT_FALSE(store->find().ok());
    EXPECT_EQ(searches(), before);

    auto in_keyring = patient()->find();
    ASSERT_TRUE(in_keyring.ok());
    EXPECT_FALSE(in_keyring->has_value());
}

TEST_F(FakeKeyring, InstancesRacingToCreateTheKeyUseTheSameKey) {
    // Both ask while neither has stored a key (the answers come late), so both go on to create one.
    std::string blobs[2];
    std::string errors[2];
    auto instance = [&](int i) {
        auto blob = protector_of(patient()).protect("token " + std::to_string(i));
        if (blob) {
            blobs[i] = *blob;
        } else {
            errors[i] = blob.error().full_text();
        }
    };
    std::thread a(instance, 0);
    std::thread b(instance, 1);
    a.join();
    b.join();
    ASSERT_EQ(errors[0], "");
    ASSERT_EQ(errors[1], "");

    // The next run has only the key the keyring kept; both tokens must open with it.
    SodiumTokenProtector next_run = protector_of(patient());
    for (int i = 0; i < 2; ++i) {
        auto plain = next_run.unprotect(blobs[i]);
        ASSERT_TRUE(plain.ok()) << "token " << i;
        EXPECT_EQ(*plain, "token " + std::to_string(i));
    }
}

}  // namespace
}  // namespace cw

#endif  // _WIN32
