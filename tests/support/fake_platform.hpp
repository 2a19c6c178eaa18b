#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.hpp"

namespace cw::test {

// A reversible stand-in for the OS data protection: the blob is a marker and the bytes XOR-ed, so a
// stored token is never the clear text, and a blob from elsewhere is rejected.
class FakeTokenProtector : public TokenProtector {
  public:
    Result<std::string> protect(std::string_view plaintext) override;
    Result<std::string> unprotect(std::string_view blob) override;
    TokenProtection protection() const override { return kind; }

    bool fail_protect = false;
    TokenProtection kind = TokenProtection::windows_user;
};

// The OS services for shell tests: a private temporary app-data folder (removed with the object),
// scripted UI languages and clock, and a record of the addresses handed to the browser.
class FakePlatform : public Platform {
  public:
    FakePlatform();
    ~FakePlatform() override;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    std::filesystem::path app_data_folder() override { return app_data_; }
    std::filesystem::path local_data_folder() override { return app_data_ / "local"; }
    TokenProtector& token_protector() override { return protector; }
    std::vector<std::string> preferred_ui_languages() override { return ui_languages; }
    Result<void> open_url(const std::string& url) override;
    std::chrono::system_clock::time_point now() override { return clock; }

    // The folder and file where the settings live under this platform.
    std::filesystem::path settings_folder() const { return app_data_ / "CratewiseClient"; }
    std::filesystem::path settings_file() const { return settings_folder() / "settings.json"; }
    // Writes a settings file (creating the folder) / reads it back; empty when missing.
    void write_settings(const std::string& json) const;
    std::string read_settings() const;

    FakeTokenProtector protector;
    std::vector<std::string> ui_languages{"en-US"};
    // 2024-03-01T12:00:00Z, advanced by tests that need distinct history times.
    std::chrono::system_clock::time_point clock{std::chrono::seconds(1709294400)};
    // Every address handed to open_url, in order, also the ones that failed.
    std::vector<std::string> opened_urls;
    // When set, open_url fails with this text.
    std::optional<std::string> open_url_failure;

  private:
    std::filesystem::path app_data_;
};

}  // namespace cw::test
