// The Linux adapters; the Windows build has its own.
#ifndef _WIN32

#include <gtest/gtest.h>

#include "core/localization/localizer.hpp"
#include "fake_environment.hpp"
#include "platform/linux/environment.hpp"
#include "platform/linux/linux_platform.hpp"
#include "platform/linux/locale_languages.hpp"
#include "platform/linux/token_key.hpp"

namespace cw {
namespace {

using testing::fake_environment;

// When both XDG variables are absolute they are used as given, and the key file sits in the app's
// folder under the data home rather than under HOME.
TEST(LinuxFolders, ConfigAndDataFollowXdgThenHome) {
    auto xdg =
        fake_environment({{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}});
    EXPECT_EQ(xdg_config_home(xdg), std::filesystem::path("/cfg"));
    EXPECT_EQ(default_key_file(xdg), std::filesystem::path("/data/CratewiseClient/token.key"));

    // Empty or relative XDG values are ignored, as the base directory rules say.
    auto home = fake_environment({{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", "rel"}});
    EXPECT_EQ(xdg_config_home(home), std::filesystem::path("/home/ann/.config"));
    // The key file follows the data fallback, so the relative "rel" never appears in the path and
    // it lands under HOME/.local/share instead.
    EXPECT_EQ(default_key_file(home),
              std::filesystem::path("/home/ann/.local/share/CratewiseClient/token.key"));
}

// Settings go under the config home and the key under the data home, so the two never share a
// folder.
TEST(LinuxFolders, SettingsGoUnderConfigAndKeyElsewhere) {
    LinuxPlatform::Options options;
    options.environment = fake_environment({{"HOME", "/home/ann"}});
    options.use_keyring = false;
    LinuxPlatform platform(options);
    EXPECT_EQ(platform.app_data_folder(), std::filesystem::path("/home/ann/.config"));
    EXPECT_EQ(platform.local_data_folder(), std::filesystem::path("/home/ann/.local/share"));
    // Options is reused: only the environment changes, and a freshly built platform shows that
    // local_data_folder follows XDG_DATA_HOME.
    options.environment = fake_environment({{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}});
    EXPECT_EQ(LinuxPlatform(options).local_data_folder(), std::filesystem::path("/data"));
}

TEST(LinuxFolders, WithoutHomeTheAccountDatabaseAnswers) {
    // Tests run as a real user, so the password database knows a home folder even with no HOME set.
    auto none = fake_environment({});
    // With no HOME the answer comes from outside the fake environment, so the test checks only
    // that it exists and is absolute, and that the config home is built on it.
    auto home = home_folder(none);
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(home->is_absolute());
    EXPECT_EQ(xdg_config_home(none), *home / ".config");
}

TEST(LocaleLanguages, LocaleNamesBecomeLanguageNames) {
    struct Case {
        const char* locale;
        std::optional<std::string> name;
    };
    // The codeset after '.' and the modifier after '@' are dropped and '_' becomes '-', so
    // "sr_RS.UTF-8@latin" gives "sr-RS"; C, POSIX, empty, codeset-only and path-like names give no
    // language.
    const Case cases[] = {
        {"pl_PL.UTF-8", "pl-PL"},
        {"de_DE@euro", "de-DE"},
        {"sr_RS.UTF-8@latin", "sr-RS"},
        {"fr", "fr"},
        {"pt_BR", "pt-BR"},
        {"C", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},
        {"", std::nullopt},
        {".UTF-8", std::nullopt},
        {"/tmp/x", std::nullopt},
    };
    for (const auto& c : cases) {
        // Streaming the locale names the failing row, since the loop runs every case under one
        // test.
        EXPECT_EQ(locale_language_name(c.locale), c.name) << c.locale;
    }
}

TEST(LocaleLanguages, GettextPrecedence) {
    using List = std::vector<std::string>;
    struct Case {
        std::map<std::string, std::string> env;
        List expected;
    };
    // In the first row LANGUAGE splits on ':' into pl, de_DE, an empty entry that is skipped, and
    // fr; de_DE becomes de-DE, and LANG's de-DE is not added again. With no locale variable at
    // all, LANGUAGE is ignored just as under C.
    const Case cases[] = {
        // LANGUAGE first, then the message locale; duplicates once.
        {{{"LANGUAGE", "pl:de_DE::fr"}, {"LANG", "de_DE.UTF-8"}}, List{"pl", "de-DE", "fr"}},
        // LC_ALL beats LC_MESSAGES beats LANG.
        {{{"LC_ALL", "it_IT.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "fr_FR"}}, List{"it-IT"}},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES"}, {"LANG", "fr_FR"}}, List{"es-ES"}},
        {{{"LANG", "fr_FR.UTF-8"}}, List{"fr-FR"}},
        // The C locale means no language, and then LANGUAGE does not count either.
        {{{"LANGUAGE", "pl"}, {"LANG", "C.UTF-8"}}, List{}},
        {{{"LANGUAGE", "pl"}}, List{}},
        {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, List{}},
        {{}, List{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferred_ui_languages_from_locale(fake_environment(c.env)), c.expected);
    }
}

TEST(LocaleLanguages, LanguageChoiceReadsThem) {
    LinuxPlatform::Options options;
    options.use_keyring = false;
    options.environment = fake_environment({{"HOME", "/home/ann"}, {"LANG", "pl_PL.UTF-8"}});
    // With no stored choice (nullopt), the list from pl_PL.UTF-8 is pl-PL, which normalizes to
    // "pl".
    EXPECT_EQ(normalize_language_code(std::nullopt, LinuxPlatform(options).preferred_ui_languages()), "pl");
    options.environment = fake_environment({{"LANGUAGE", "fil:de"}, {"LANG", "de_DE.UTF-8"}});
    // The list fil, de, de-DE still normalizes to "en".
    EXPECT_EQ(normalize_language_code(std::nullopt, LinuxPlatform(options).preferred_ui_languages()), "en");
    options.environment = fake_environment({{"LANG", "C"}});
    // The C locale gives an empty list, so normalization falls back to "en".
    EXPECT_EQ(normalize_language_code(std::nullopt, LinuxPlatform(options).preferred_ui_languages()), "en");
}

}  // namespace
}  // namespace cw

#endif  // _WIN32
