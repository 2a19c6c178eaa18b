#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/web_address/web_address.hpp"
#include "platform/windows/dpapi_token_protector.hpp"
#include "platform/windows/known_folders.hpp"
#include "platform/windows/ui_languages.hpp"
#include "platform/windows/uia_notify.hpp"
#include "platform/windows/url_opener.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/windows_platform.hpp"

namespace cw {
namespace {

TEST(DpapiTokenProtector, RoundTripsTextThroughAnOpaqueBlob) {
    DpapiTokenProtector protector;
    const std::string token = "AbCd-1234_\xC3\xA9\xE2\x82\xAC";  // with é and € in UTF-8
    auto blob = protector.protect(token);
    ASSERT_TRUE(blob.ok()) << blob.error().full_text();
    EXPECT_EQ(blob->find(token), std::string::npos) << "the token must not appear in the blob";

    auto back = protector.unprotect(*blob);
    ASSERT_TRUE(back.ok()) << back.error().full_text();
    EXPECT_EQ(*back, token);
}

TEST(DpapiTokenProtector, TwoProtectionsOfOneTokenDiffer) {
    DpapiTokenProtector protector;
    auto first = protector.protect("same token");
    auto second = protector.protect("same token");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(*first, *second);
}

TEST(DpapiTokenProtector, RefusesBlobsItDidNotMake) {
    DpapiTokenProtector protector;
    auto blob = protector.protect("secret-token");
    ASSERT_TRUE(blob.ok());
    // A changed byte in the sealed tail (the header fields before it are not all covered everywhere).
    std::string damaged = *blob;
    damaged.back() = static_cast<char>(damaged.back() ^ 0x5A);

    // Garbage stands for a blob made for another Windows user: this user's key cannot open it.
    const std::vector<std::string> foreign = {
        "", "not a blob at all", std::string(64, '\x01'), blob->substr(0, blob->size() / 2), damaged,
    };
    for (const auto& candidate : foreign) {
        auto result = protector.unprotect(candidate);
        ASSERT_FALSE(result.ok()) << "blob of " << candidate.size() << " bytes";
        EXPECT_EQ(result.error().message(), "failed to unprotect token");
    }
}

TEST(RoamingAppDataFolder, IsAnExistingAbsoluteFolder) {
    const std::filesystem::path folder = roaming_app_data_folder();
    EXPECT_TRUE(folder.is_absolute()) << folder.string();
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder.string();
    EXPECT_EQ(folder.filename(), "Roaming");
}

TEST(LocalAppDataFolder, IsAnExistingAbsoluteFolderApartFromTheRoamingOne) {
    const std::filesystem::path folder = WindowsPlatform().local_data_folder();
    EXPECT_TRUE(folder.is_absolute()) << folder.string();
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder.string();
    EXPECT_EQ(folder.filename(), "Local");
}

TEST(SplitLanguageNames, KeepsValidNamesInOrder) {
    struct Case {
        std::wstring buffer;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {std::wstring(L"pl-PL\0en-US\0\0", 14), {"pl-PL", "en-US"}},
        {std::wstring(L"\0\0", 2), {}},
        {L"", {}},
        {std::wstring(L"fil-PH\0\0de-DE\0", 14), {"fil-PH", "de-DE"}},
        {L"de-DE", {"de-DE"}},  // no terminator at all
        // An unpaired surrogate is not UTF-16 text: that name is dropped, the next one kept.
        {std::wstring(L"x\xD800y\0it-IT\0\0", 11), {"it-IT"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split_language_names(c.buffer), c.names);
    }
}

TEST(UserPreferredUiLanguages, AreLanguageNames) {
    const auto names = user_preferred_ui_languages();
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        EXPECT_GE(name.size(), 2u) << name;
        EXPECT_EQ(name.find('\0'), std::string::npos);
    }
}

TEST(WindowsPlatform, OpenUrlRefusesWhatIsNoWebAddress) {
    WindowsPlatform platform;
    auto opened = platform.open_url("C:\\Windows\\System32\\calc.exe");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message(), kNotWebAddressMessage);
}

TEST(WindowsPlatform, ProtectsTokensThroughThePort) {
    WindowsPlatform platform;
    Platform& port = platform;
    auto blob = port.token_protector().protect("t0ken");
    ASSERT_TRUE(blob.ok());
    auto back = port.token_protector().unprotect(*blob);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, "t0ken");
    EXPECT_EQ(port.app_data_folder(), roaming_app_data_folder());
}

TEST(WideText, ConvertsBothWaysAndRefusesBrokenText) {
    const std::string text =
        "Zo\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x8E\xB5";  // Polish letters, a non-BMP note
    auto wide = utf8_to_wide(text);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->size(), 9u);  // six letters, a space, and the note as a surrogate pair
    EXPECT_EQ(wide_to_utf8(*wide), text);

    EXPECT_EQ(utf8_to_wide("\xC3"), std::nullopt);
    EXPECT_EQ(utf8_to_wide("\xED\xA0\x80"), std::nullopt);  // an encoded surrogate
    EXPECT_EQ(wide_to_utf8(std::wstring(1, L'\xDC00')), std::nullopt);
    EXPECT_EQ(wide_to_utf8(L""), "");
}

// Whether this Windows raises UI Automation notifications at all (10 version 1709 and later do).
bool has_uia_notifications() {
    HMODULE module = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module != nullptr && GetProcAddress(module, "UiaRaiseNotificationEvent") != nullptr &&
           GetProcAddress(module, "UiaHostProviderFromHwnd") != nullptr;
}

TEST(AnnounceStatus, IsRaisedOnTheStatusWindowWhereUiAutomationHasNotifications) {
    EXPECT_FALSE(announce_status(nullptr, L"Ready"));
    HWND label = CreateWindowExW(0, L"STATIC", L"status", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(label, nullptr);
    // Where the notification exists it is raised; elsewhere the call says it was not, and nothing breaks.
    EXPECT_EQ(announce_status(label, L"3 results loaded"), has_uia_notifications());
    DestroyWindow(label);
}

}  // namespace
}  // namespace cw

#endif
