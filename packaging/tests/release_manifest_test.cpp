// The manifest a release writes, read by the program's own update check from a loopback server. Run by
// scripts/test-packages.sh with CRATEWISE_RELEASE_MANIFEST naming the latest.json that scripts/release.sh
// made and CRATEWISE_RELEASE_INSTALLER the installer it describes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/client/product.hpp"
#include "core/localization/localizer.hpp"
#include "core/update/update.hpp"
#include "support/fake_service.hpp"
#include "support/scoped_environment.hpp"

namespace cw {
namespace {

// Checks a release's manifest file against the installer it describes, both through the program's
// own update client talking to a loopback fake service and by parsing the file directly. Each
// test's SetUp reads the manifest named by an environment variable and clears proxy settings. It
// then has the fake service answer the manifest's path with the file's text. Tests are skipped
// when either variable is unset. `read_file` returns a file's bytes whole, or an empty string when
// nothing can be read, which SetUp then rejects. The tests compare against the running build's
// version and the installer's size on disk.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReleaseManifest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* manifest_path = std::getenv("CRATEWISE_RELEASE_MANIFEST");
        const char* installer_path = std::getenv("CRATEWISE_RELEASE_INSTALLER");
        // GTEST_SKIP in SetUp skips the test body as well, since without both files there is
        // nothing to compare.
        if (manifest_path == nullptr || installer_path == nullptr) {
            GTEST_SKIP()
                << "CRATEWISE_RELEASE_MANIFEST and CRATEWISE_RELEASE_INSTALLER name a release's files";
        }
        manifest_text_ = read_file(manifest_path);
        ASSERT_FALSE(manifest_text_.empty()) << manifest_path;
        installer_ = installer_path;
        // Proxy variables are cleared so the update client's request goes straight to the loopback
        // service.
        env_.clear_proxies();
        service_.answer("GET", "/cratewise/latest.json", test::json_answer(manifest_text_));
    }

    // Asks the update client for the manifest at the fake service's path, as a program running
    // `running_version` would. English texts are used so the tests can compare the messages
    // literally.
    Result<UpdateCheckResult> check(std::string_view running_version) const {
        return UpdateClient().check_update(service_.base_url() + "cratewise/latest.json", Localizer("en"),
                                           running_version);
    }

    std::string manifest_text_;
    std::filesystem::path installer_;
    test::ScopedEnvironment env_;
    test::FakeService service_;
};

// Running the release's own version means no update, and the download link is the release page:
// maker URL, "/cratewise/releases/", the version and a trailing "/".
TEST_F(ReleaseManifest, SameVersionHasNoUpdate) {
    auto result = check(kCurrentVersion);
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    EXPECT_FALSE(result->update_available);
    EXPECT_EQ(result->message, "You already have the latest version.");
    const std::string page =
        std::string(product::kMakerUrl) + "/cratewise/releases/" + std::string(kCurrentVersion) + "/";
    EXPECT_EQ(result->download_url, page);
}

// A program at 0.0.1 is offered the release, and the details must carry the installer's exact byte
// count as the manifest recorded it.
TEST_F(ReleaseManifest, OlderVersionIsOfferedTheRelease) {
    auto result = check("0.0.1");
    ASSERT_TRUE(result.ok()) << result.error().full_text();
    EXPECT_TRUE(result->update_available);
    EXPECT_EQ(result->message, "Update " + std::string(kCurrentVersion) + " is available.");
    const auto size = std::filesystem::file_size(installer_);
    EXPECT_NE(result->details.find("Package size: " + std::to_string(size) + " bytes"), std::string::npos)
        << result->details;
    EXPECT_NE(result->details.find("SHA256: "), std::string::npos) << result->details;
    EXPECT_NE(result->details.find("Released at: "), std::string::npos) << result->details;
}

// A SHA-256 digest written in hex is 64 characters. The package URL must end in the installer's
// own file name.
TEST_F(ReleaseManifest, MembersInTheOrderAndFormTheCheckReads) {
    auto parsed = parse_update_manifest(manifest_text_);
    ASSERT_TRUE(parsed.ok()) << parsed.error().full_text();
    EXPECT_EQ(parsed->version, kCurrentVersion);
    EXPECT_EQ(parsed->package_url, std::string(product::kMakerUrl) + "/cratewise/releases/" +
                                       std::string(kCurrentVersion) + "/" + installer_.filename().string());
    EXPECT_EQ(parsed->file_size, std::filesystem::file_size(installer_));
    EXPECT_EQ(parsed->sha256.size(), 64u);

    // ordered_json keeps members in the file's order; plain nlohmann::json would sort them by name
    // and hide a wrong order.
    const auto json = nlohmann::ordered_json::parse(manifest_text_);
    std::vector<std::string> members;
    for (const auto& [name, value] : json.items()) {
        members.push_back(name);
    }
    EXPECT_EQ(members, (std::vector<std::string>{"version", "download_url", "package_url", "notes", "sha256",
                                                 "file_size", "released_at"}));
}

}  // namespace
}  // namespace cw
