/*
 * Test doubles for the platform port. The token protector adds a marker and XORs every byte with
 * one fixed key; unprotect checks the marker, then XORs again. The platform keeps a uniquely named
 * temporary app-data folder, holding the settings file, and removes it when destroyed.
 */
#include "support/fake_platform.hpp"

#include <fstream>
#include <random>
#include <sstream>

namespace cw::test {
namespace {

constexpr std::string_view kMarker = "fake-protected:";
constexpr char kKey = 0x5A;

// XOR with the same byte undoes itself, so one function serves both directions: a byte XOR-ed
// twice comes back unchanged.
std::string scramble(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(c ^ kKey);
    }
    return out;
}

}  // namespace

Result<std::string> FakeTokenProtector::protect(std::string_view plaintext) {
    if (fail_protect) {
        return Error("protection refused");
    }
    return std::string(kMarker) + scramble(plaintext);
}

Result<std::string> FakeTokenProtector::unprotect(std::string_view blob) {
    // substr on a blob shorter than the marker returns the whole blob, which cannot equal the
    // marker, so short or empty input is rejected without reading past its end.
    if (blob.substr(0, kMarker.size()) != kMarker) {
        return Error("not a blob of this user");
    }
    return scramble(blob.substr(kMarker.size()));
}

FakePlatform::FakePlatform() {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    app_data_ = base / "cratewise-app-test";
    // create_directory returns false when the name already exists, so a folder left by another run
    // is never reused. If all 100 tries fail, app_data_ keeps the fixed fallback name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("cratewise-app-test-" + std::to_string(device()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            app_data_ = candidate;
            break;
        }
    }
}

FakePlatform::~FakePlatform() {
    std::error_code error;
    // The error_code overload keeps the destructor from throwing when the folder is already gone.
    std::filesystem::remove_all(app_data_, error);
}

Result<void> FakePlatform::open_url(const std::string& url) {
    opened_urls.push_back(url);
    if (open_url_failure) {
        return Error(*open_url_failure);
    }
    return success();
}

void FakePlatform::write_settings(const std::string& json) const {
    std::filesystem::create_directories(settings_folder());
    std::ofstream(settings_file(), std::ios::binary) << json;
}

std::string FakePlatform::read_settings() const {
    std::ifstream in(settings_file(), std::ios::binary);
    // A missing file reads as an empty string, just like an empty one.
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace cw::test
