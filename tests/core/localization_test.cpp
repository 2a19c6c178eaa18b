/*
 * Checks the localization catalogs and the Localizer built on them. Every supported language must
 * hold exactly the fixed key set. Translations must keep English's placeholders, plural forms and
 * protected words. Lookup, placeholder filling, plural choice, access-key captions and
 * language-code choice must give the results pinned here. The helpers read the raw catalog tables
 * directly, while most tests go through Localizer, so both the stored data and the lookup layer
 * are covered. kAllKeys is the one list of expected keys, so a new catalog key must be added there
 * and the pinned count raised with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/localization/catalog.hpp"
#include "core/localization/localizer.hpp"
#include "core/settings/token_protector.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using Keys = std::set<std::string>;

// clang-format off
const Keys kAllKeys = {
    "LoadAllMenu", "ShortcutLoadAllAction", "FilterLabel", "SortByArtistMenu", "SortByTitleMenu",
    "SortByYearMenu", "SortByDateAddedMenu", "SortByRatingMenu", "SortServiceOrderMenu", "SortAscendingMenu",
    "SortDescendingMenu", "SortByMenu", "SortedByArtistTemplate", "SortedByTitleTemplate", "SortedByYearTemplate",
    "SortedByDateAddedTemplate", "SortedByRatingTemplate", "SortedInServiceOrder", "SortedAscendingWord",
    "SortedDescendingWord",
    "ExportCollectionMenu", "ExportWantlistMenu", "ExportFileType", "ShortcutExportCollectionAction",
    "ShortcutExportWantlistAction",
    "StatusCancelled", "StatusCancelledAfterChange", "StatusCancelledPartialTemplate", "StatusStoppedPartialTemplate",
    "StatusExportedPartialTemplate", "StatusCopyAgeTemplate", "CopiesInFolderTemplate",
    "StatusCopyChangedTemplate", "StatusFilterNoMatchTemplate", "KeepCopyFreshLabel", "SettingOn", "SettingOff", "AskBeforeRemovingLabel",
    "RemoveFromCollectionQuestionTemplate", "RemoveFromWantlistQuestionTemplate", "RemoveQuestionTitle",
    "StatusCheckingUpdates", "StatusRemovedButNotReloadedTemplate",
    "StatusSavedButNotReloadedTemplate", "StatusSendingChange", "StatusSigningIn", "StatusStillWorkingTemplate",
    "InfoArtist", "InfoLabel", "InfoFormat", "InfoAliases", "InfoArtistId", "InfoArtists",
    "InfoBarcodeAndOtherIdentifiers", "InfoCatalogNumber",
    "InfoCollection", "InfoCollectionUrl", "InfoCommunityAverage", "InfoCommunityVotes", "InfoContact",
    "InfoCountry", "InfoDataQuality", "InfoForSale", "InfoFormats", "InfoGenre", "InfoGroups", "InfoHave",
    "InfoHomePage", "InfoLabelId", "InfoLabels", "InfoLowestPrice", "InfoMainRelease", "InfoMainReleaseUrl",
    "InfoMasterId", "InfoMembers", "InfoNameVariations", "InfoParentLabel", "InfoProfile", "InfoRank",
    "InfoReleaseId", "InfoReleaseNotes", "InfoReleased", "InfoReleasesUrl", "InfoSeries", "InfoStyle",
    "InfoSubLabels", "InfoVersionsUrl", "InfoVideos", "InfoWant", "InfoWantlist", "InfoWantlistUrl",
    "InfoYear", "InstanceLabel", "KindArtist", "KindLabel", "KindMaster", "KindRelease", "KindUserProfile",
    "LinkInvalidMessage", "LinkMissingMessage", "LinkNotDiscogsMessage", "LinkUnsupportedMessage",
    "MarkupArtistTemplate", "MarkupLabelTemplate", "MarkupMasterTemplate", "MarkupReleaseTemplate",
    "NotWebAddressMessage", "RelatedArtistCatalog", "RelatedLabelCatalog", "RelatedMasterVersions",
    "RequestBuildFailedMessage", "RequestFailedTemplate", "ResponseParseFailedMessage",
    "ResponseReadFailedMessage", "SearchHistoryLabel", "ServiceMessageTemplate", "TokenHelpKeyringText",
    "TypeArtist", "TypeLabel", "TypeMaster", "TypeRelease", "TypeUser", "UnsupportedLinkTargetMessage",
    "UnsupportedResultTypeTemplate", "UpdateManifestParseFailedMessage", "UpdateManifestReadFailedMessage",
    "UpdateManifestRequestFailedMessage", "UpdateManifestVersionInvalidMessage", "UpdatePackageSizeTemplate",
    "UpdateReleasedAtTemplate", "UpdateSha256Template",
    "LoadMoreMenu", "NoMoreToLoadMessage", "RateLimitedMessage", "ShortcutLoadMoreAction",
    "StatusCollectionMoreTemplate", "StatusRelatedLoadedTemplate", "StatusRelatedMoreTemplate",
    "StatusResultsMoreTemplate", "StatusWantlistMoreTemplate",
    "ShortcutRepeatStatusAction", "ShortcutReservedTemplate",
    "EmptiedTextKeptMessage", "SettingsNotSavedTemplate", "SettingsUnreadableTemplate",
    "CatalogueStoreFailedMessage", "ExportFailedTemplate", "OwnedInFoldersTemplate", "FieldFallbackTemplate", "CollectionValueTemplate",
    "OwnedInCollectionTemplate", "OwnedInWantlist", "OwnedVersionOfMaster", "StatusExportedTemplate",
    "StatusFilterShownTemplate", "StatusLoadingCollectionPageTemplate", "StatusLoadingWantlistPageTemplate",
    "StatusRateLimitWaitTemplate",
    "AddToCollectionButton", "AddToWantlistButton", "AlreadyLatestVersionMessage", "AppDescription",
    "AppTitle", "CheckUpdatesButton", "ClearTokenButton", "CollectionEditorLabel", "CollectionFieldLabel",
    "CollectionItemsLabel", "CollectionTab", "CollectionUserLabel", "CollectionUserMissingMessage",
    "CopyLinkButton", "CurrentUserLabel", "DetailsCreditsLabel", "DetailsIdentifiersLabel",
    "DetailsNotesLabel", "DetailsRawJsonLabel", "DetailsRelatedLabel", "DetailsStatsLabel",
    "DetailsSummaryLabel", "DetailsTab", "DetailsTracklistLabel", "ErrorPrefix", "FieldValueLabel",
    "FolderLabel", "LanguageLabel", "LoadLinkButton", "LoadLinkLabel", "MoveToFolderLabel",
    "NoLinkAvailableMessage", "NoOpenableSelectionMessage", "NoReleaseSelectedMessage",
    "NoUpdateDownloadMessage", "NotSignedIn", "OpenDetailsButton", "OpenDownloadButton",
    "OpenInBrowserButton", "OpenUpdatePrompt", "RatingLabel", "RefreshCollectionButton", "RefreshStatsButton",
    "RefreshWantlistButton", "RemoveFromCollectionButton", "RemoveWantlistButton", "ResultsLabel",
    "SaveFieldButton", "SaveRatingButton", "SaveSettingsButton", "SaveWantlistButton", "SearchButton",
    "SearchEmptyMessage", "SearchHelpLabel", "SearchHelpText", "SearchHistoryAzSort",
    "SearchHistoryClearMenu", "SearchHistoryHintText", "SearchHistoryNewestSort", "SearchHistoryOldestSort",
    "SearchHistoryZaSort", "SearchLabel", "SearchModeAll", "SearchModeArtist", "SearchModeBarcode",
    "SearchModeCatalogNumber", "SearchModeLabel", "SearchModeLabelType", "SearchModeMaster",
    "SearchModeRelease", "SearchModeTrack", "SearchModeUserProfile", "SearchTab", "SelectionSummaryLabel",
    "SettingsTab", "SettingsTokenLabel", "ShortcutAddToCollectionAction", "ShortcutAddToWantlistAction",
    "ShortcutCheckUpdatesAction", "ShortcutCopyLinkAction", "ShortcutDuplicateTemplate",
    "ShortcutInvalidTemplate", "ShortcutOpenInBrowserAction", "ShortcutOpenLinkAction",
    "ShortcutOpenSelectionAction", "ShortcutRefreshCollectionAction", "ShortcutRefreshStatsAction",
    "ShortcutRefreshWantlistAction", "ShortcutRemoveCollectionAction", "ShortcutRemoveWantlistAction",
    "ShortcutSaveCollectionFieldAction", "ShortcutSaveCollectionRatingAction", "ShortcutSaveSettingsAction",
    "ShortcutSaveWantlistAction", "ShortcutSearchAction", "ShortcutSettingsHelpText", "ShortcutSettingsLabel",
    "ShortcutValidateTokenAction", "SignInButton", "SignedInAsTemplate", "StatusCollectionLoadedTemplate",
    "StatusLinkCopied", "StatusLoaded", "StatusLoading", "StatusNoResults", "StatusReady", "StatusRemoved",
    "StatusResultsLoadedTemplate", "StatusSaved", "StatusSearchHistoryAz", "StatusSearchHistoryCleared",
    "StatusSearchHistoryNewest", "StatusSearchHistoryOldest", "StatusSearchHistoryZa", "StatusSearching",
    "StatusSettingsSaved", "StatusTokenCleared", "StatusWantlistLoadedTemplate", "SubmissionsLabel",
    "TokenHelpText", "UnsupportedSubmissionText", "UpdateAvailableTemplate", "UpdateDialogTitle",
    "UpdateManifestLabel", "UpdateStatusLabel", "WantlistEditorLabel", "WantlistItemsLabel",
    "WantlistNotesLabel", "WantlistTab", "WantlistUserLabel", "WantlistUserMissingMessage",
};

// clang-format on

Keys keys_of(std::string_view code) {
    // A set drops repeated keys, so a table with a duplicate still matches kAllKeys here; the
    // separate size check in EveryLanguageHoldsEveryKey is what catches the repeat.
    Keys keys;
    for (const CatalogEntry& entry : catalog_table(code)) {
        keys.emplace(entry.key);
    }
    return keys;
}

// Linear search of the English table. A key English lacks yields an empty view, which then counts
// as a single form with no placeholders and none of the kept words.
std::string_view english_text(std::string_view key) {
    for (const CatalogEntry& entry : catalog_table("en")) {
        if (entry.key == key) {
            return entry.text;
        }
    }
    return {};
}

// The "{digits}" tokens of a text, sorted.
// The plural forms of a text (one, the text itself, for a text without forms).
std::vector<std::string_view> split_forms(std::string_view text) {
    // Splits on every '|', so "a|b|c" gives three forms and "abc" one. A trailing bar yields an
    // empty last form: "a|" runs from=0, bar=1, pushes "a", then from=2, bar=npos, pushes "".
    std::vector<std::string_view> forms;
    for (std::size_t from = 0;;) {
        const std::size_t bar = text.find('|', from);
        forms.push_back(
            text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) {
            return forms;
        }
        from = bar + 1;
    }
}

std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> found;
    // Scans each '{' in turn, so a token that starts inside a non-matching run such as "{{0}" is
    // still found at the second brace.
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        // Only '{', one or more digits, then '}' counts. In "{0} {a} {} {12" only "{0}" is taken;
        // the end-of-text check stops "{12" at the end from reading past the text.
        if (end > open + 1 && end < text.size() && text[end] == '}') {
            found.emplace_back(text.substr(open, end - open + 1));
        }
    }
    // Sorting lets a translation reorder its placeholders. Duplicates are kept, so "{0} and {0}"
    // must still use "{0}" twice.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Catalog, EveryLanguageHoldsEveryKey) {
    // Pins the size of the literal list, so a key dropped or mistyped in kAllKeys fails here
    // rather than hiding behind a matching mistake in a catalog.
    ASSERT_EQ(kAllKeys.size(), 289u);
    for (const SupportedLanguage& language : kSupportedLanguages) {
        // Streaming the code makes a failure name the language whose table differs.
        EXPECT_EQ(keys_of(language.code), kAllKeys) << language.code;
        // The same size as the set: no key occurs twice.
        EXPECT_EQ(catalog_table(language.code).size(), kAllKeys.size()) << language.code;
    }
}

TEST(Catalog, TranslationsKeepThePlaceholdersOfEnglish) {
    for (const SupportedLanguage& language : kSupportedLanguages) {
        for (const CatalogEntry& entry : catalog_table(language.code)) {
            // Looked up by key for every entry, so English is compared with itself too and must
            // pass the same rules.
            const std::string_view english = english_text(entry.key);
            // A count text has the language's plural forms, each with English's placeholders.
            const std::vector<std::string_view> forms = split_forms(entry.text);
            const std::vector<std::string_view> english_forms = split_forms(english);
            // A text English gives without '|' must stay a single form in every language. A count
            // text must have exactly as many forms as the language's plural rule, even when that
            // differs from English's two.
            EXPECT_EQ(forms.size(), english_forms.size() == 1 ? 1 : plural_form_count(language.code))
                << language.code << " " << entry.key;
            for (std::string_view form : forms) {
                // Every form is compared with English's last form, the one used for most counts,
                // so a singular form may not drop the count placeholder.
                EXPECT_EQ(placeholders(form), placeholders(english_forms.back()))
                    << language.code << " " << entry.key;
                // Trimming each form separately forbids spaces around the '|' separators, which
                // the whole-text trim below would not see.
                EXPECT_EQ(text::trim_view(form), form) << language.code << " " << entry.key;
            }
            // A "(s)" shortcut would stand in for a real plural form, so it is rejected in every
            // text.
            EXPECT_EQ(entry.text.find("(s)"), std::string_view::npos) << language.code << " " << entry.key;
            EXPECT_TRUE(text::is_valid_utf8(entry.text)) << language.code << " " << entry.key;
            EXPECT_FALSE(text::is_blank(entry.text)) << language.code << " " << entry.key;
            EXPECT_EQ(text::trim_view(entry.text), entry.text) << language.code << " " << entry.key;
            // The names of the product and the service, the "..." of a running task and the shortcut syntax
            // the parser reads stay as English has them.
            // German names the keys as German keyboards do (Strg, Umschalt), which the parser reads too.
            const std::string_view gesture = language.code == "de" ? "Strg+Umschalt+L" : "Ctrl+Shift+L";
            // The check runs both ways: a translation may neither drop nor add these strings where
            // English has or lacks them.
            for (const std::string_view kept : {"Cratewise Client", "Discogs", "...", "F5"}) {
                EXPECT_EQ(entry.text.find(kept) != std::string_view::npos,
                          english.find(kept) != std::string_view::npos)
                    << language.code << " " << entry.key << " " << kept;
            }
            // German must write the same gesture with its own key names wherever English has
            // "Ctrl+Shift+L"; other languages keep the English spelling.
            EXPECT_EQ(entry.text.find(gesture) != std::string_view::npos,
                      english.find("Ctrl+Shift+L") != std::string_view::npos)
                << language.code << " " << entry.key;
            // The single ellipsis character is rejected so that running tasks keep the three-dot
            // form checked above.
            EXPECT_EQ(entry.text.find("\u2026"), std::string_view::npos) << language.code << " " << entry.key;
        }
    }
}

TEST(Catalog, FixedTexts) {
    // Exact texts pinned per language and key, including the language's own quotation marks and
    // the no-break spaces French puts inside them.
    const struct {
        std::string_view code;
        std::string_view key;
        std::string_view expected;
    } cases[] = {
        {"en", "SearchModeLabel", "Mode"},
        {"en", "SearchModeLabelType", "Label"},
        {"en", "ShortcutInvalidTemplate", "Shortcut \"{0}\" is invalid for action \"{1}\"."},
        {"en", "StatusLoading", "Loading data..."},
        {"pl", "AppTitle", "Cratewise Client"},
        {"pl", "ErrorPrefix", "Błąd"},
        {"pl", "ShortcutInvalidTemplate", "Skrót „{0}” jest nieprawidłowy dla akcji „{1}”."},
        {"de", "AppTitle", "Cratewise Client"},
        {"de", "ErrorPrefix", "Fehler"},
        {"de", "SearchModeLabel", "Modus"},
        {"de", "StatusReady", "Bereit."},
        {"de", "StatusSearching", "Discogs wird durchsucht..."},
        {"de", "ShortcutInvalidTemplate", "Das Tastenkürzel „{0}“ ist für die Aktion „{1}“ ungültig."},
        {"fr", "AppTitle", "Cratewise Client"},
        {"fr", "ErrorPrefix", "Erreur"},
        {"fr", "SearchModeAll", "Tout"},
        {"fr", "StatusLoading", "Chargement des données..."},
        {"fr", "StatusResultsLoadedTemplate", "{0} résultat chargé.|{0} résultats chargés."},
        {"fr", "ShortcutInvalidTemplate",
         "Le raccourci «\u00A0{0}\u00A0» n’est pas valide pour l’action «\u00A0{1}\u00A0»."},
        {"es", "AppTitle", "Cratewise Client"},
        {"es", "ErrorPrefix", "Error"},
        {"es", "SearchModeLabelType", "Sello"},
        {"es", "StatusReady", "Listo."},
        {"es", "OpenUpdatePrompt", "¿Quieres abrir ahora la página de descarga?"},
        {"es", "ShortcutInvalidTemplate", "El atajo «{0}» no es válido para la acción «{1}»."},
        {"it", "AppTitle", "Cratewise Client"},
        {"it", "ErrorPrefix", "Errore"},
        {"it", "SearchModeLabelType", "Etichetta"},
        {"it", "StatusSaved", "Salvato."},
        {"it", "StatusSearching", "Ricerca su Discogs in corso..."},
        {"it", "ShortcutInvalidTemplate", "La scorciatoia «{0}» non è valida per l’azione «{1}»."},
        // The terms of the service's own pages in each language: a master is no main release, a track no
        // title, a rating no note, a release no exit or launch, a removal no deletion.
        {"pl", "SearchModeMaster", "Master"},
        {"de", "SearchModeTrack", "Track"},
        {"de", "DetailsTracklistLabel", "Trackliste"},
        {"fr", "RatingLabel", "Évaluation"},
        {"fr", "SearchModeTrack", "Morceau"},
        {"fr", "SearchModeRelease", "Référence"},
        {"es", "SearchModeRelease", "Edición"},
        {"es", "StatusRemoved", "Se ha quitado."},
        {"it", "SearchModeRelease", "Pubblicazione"},
        {"it", "InfoMainRelease", "Versione principale"},
        {"de", "ShortcutSettingsHelpText",
         "Geben Sie Tastenkürzel wie Strg+Umschalt+L, Strg+Enter oder F5 ein. Lassen Sie das Feld leer, um "
         "die "
         "jeweilige Aktion zu deaktivieren."},
    };
    for (const auto& c : cases) {
        // Goes through Localizer rather than the raw table, so each text is pinned as the user
        // receives it.
        EXPECT_EQ(Localizer(c.code).text(c.key), c.expected) << c.code << " " << c.key;
    }
}

TEST(Catalog, NoInternalWordsReachTheUser) {
    for (const SupportedLanguage& language : kSupportedLanguages) {
        for (const CatalogEntry& entry : catalog_table(language.code)) {
            // Checked in every language, case-sensitively.
            EXPECT_EQ(entry.text.find("MVP"), std::string_view::npos) << language.code << " " << entry.key;
        }
    }
    for (const CatalogEntry& entry : catalog_table("en")) {
        // Only English is checked here, after lowering the text, so any capitalization of the word
        // fails.
        EXPECT_EQ(text::to_lower(entry.text).find("endpoint"), std::string::npos) << entry.key;
    }
}

TEST(Catalog, TokenHelpNamesTheProtectionOfThePlatform) {
    for (const SupportedLanguage& language : kSupportedLanguages) {
        // The two help keys come from token_help_key, so this also proves that each protection
        // kind maps to a different key.
        const Localizer words(language.code);
        const std::string windows = words.text(token_help_key(TokenProtection::windows_user));
        const std::string keyring = words.text(token_help_key(TokenProtection::keyring_or_key_file));
        EXPECT_NE(windows.find("Windows"), std::string::npos) << language.code;
        EXPECT_EQ(keyring.find("Windows"), std::string::npos) << language.code;
        // Distinct texts prove the two protection kinds are not mapped to one shared text.
        EXPECT_NE(windows, keyring) << language.code;
    }
    // Pins the full English wording of the keyring help.
    EXPECT_EQ(
        Localizer("en").text(token_help_key(TokenProtection::keyring_or_key_file)),
        "The token is stored encrypted with a key kept in your desktop keyring or, where no keyring answers, "
        "in a key file that only your user account can read. For private collection or wantlist access the "
        "token must belong to the owner.");
}

TEST(ErrorText, AWordedErrorSpeaksTheActiveLanguage) {
    const Error plain("socket closed");
    // worded attaches a catalog key and its arguments to an error whose cause is the plain error.
    const Error worded =
        Error("Discogs request failed: releases/1", plain).worded("RequestFailedTemplate", {"releases/1"});
    // An error without a worded key keeps its raw message in every language.
    EXPECT_EQ(error_text(plain, Localizer("de")), "socket closed");
    EXPECT_EQ(error_text(worded, Localizer("en")), "Discogs request failed: releases/1");
    // The same key and arguments are filled from the chosen language's template, so the path
    // "releases/1" shows unchanged inside each translation.
    EXPECT_EQ(error_text(worded, Localizer("de")), "Discogs-Anfrage fehlgeschlagen: releases/1");
    EXPECT_EQ(error_text(worded, Localizer("fr")), "la requête Discogs a échoué\u00A0: releases/1");
    // The message stays the English form.
    EXPECT_EQ(worded.message(), "Discogs request failed: releases/1");
    // The cause chain stays reachable after wording.
    EXPECT_EQ(worded.cause()->message(), "socket closed");
}

TEST(Catalog, UnknownCodeSelectsEnglish) {
    // Comparing data() pointers shows unknown codes get the very English table, not a copy.
    EXPECT_EQ(catalog_table("xx").data(), catalog_table("en").data());
    EXPECT_EQ(catalog_table("").data(), catalog_table("en").data());
    // catalog_table matches codes exactly, so the uppercase "PL" is unknown here; case folding
    // belongs to normalize_language_code.
    EXPECT_EQ(catalog_table("PL").data(), catalog_table("en").data());
}

TEST(Localizer, UnknownKeysYieldTheKeyItself) {
    for (const SupportedLanguage& language : kSupportedLanguages) {
        const Localizer localizer(language.code);
        // The key itself is returned, so a missing text still shows something readable.
        EXPECT_EQ(localizer.text("NoSuchKey"), "NoSuchKey") << language.code;
        EXPECT_EQ(localizer.text(""), "") << language.code;
        // Lookup is case-sensitive: the lowercased form of a real key counts as unknown.
        EXPECT_EQ(localizer.text("statusready"), "statusready") << language.code;
    }
    EXPECT_EQ(Localizer("de").text("SearchButton"), "Suchen");
    EXPECT_EQ(Localizer("en").text("StatusReady"), "Ready.");
}

TEST(Localizer, KeyMissingFromATranslationFallsBackToEnglish) {
    // German with two keys taken out, as when a key is added to English before it is translated.
    std::vector<CatalogEntry> german;
    // Copies the German table without two keys to mimic a translation that lags behind English.
    for (const CatalogEntry& entry : catalog_table("de")) {
        if (entry.key != "StatusReady" && entry.key != "SignedInAsTemplate") {
            german.push_back(entry);
        }
    }
    ASSERT_EQ(german.size(), catalog_table("de").size() - 2);
    // merged_texts lays the translation over English: every English key is present, the
    // translation's texts win where they exist, and English fills the gaps.
    const auto texts = merged_texts(german, catalog_table("en"));
    // The merged size equals English's size, so no key is lost and no extra key appears.
    EXPECT_EQ(texts.size(), catalog_table("en").size());
    EXPECT_EQ(texts.at("StatusReady"), "Ready.");
    EXPECT_EQ(texts.at("SignedInAsTemplate"), "Signed in as {0}.");
    // The keys the translation holds keep its texts.
    EXPECT_EQ(texts.at("SearchButton"), "Suchen");
    EXPECT_EQ(texts.at("StatusSaved"), "Gespeichert.");
    // A key neither table holds is not invented by the merge.
    EXPECT_FALSE(texts.contains("NoSuchKey"));
}

TEST(Localizer, SetLanguageReplacesTheWholeTable) {
    Localizer localizer("pl");
    EXPECT_EQ(localizer.language_code(), "pl");
    EXPECT_EQ(localizer.text("StatusReady"), "Gotowe.");

    // A region suffix is stripped by normalization, so "de-AT" selects German.
    localizer.set_language("de-AT");
    EXPECT_EQ(localizer.language_code(), "de");
    EXPECT_EQ(localizer.text("SearchButton"), "Suchen");
    // Reading a German text after starting in Polish shows the whole table was replaced, not just
    // the keys German has.
    EXPECT_EQ(localizer.text("StatusReady"), "Bereit.");

    // An empty code normalizes to English.
    localizer.set_language("");
    EXPECT_EQ(localizer.language_code(), "en");
    EXPECT_EQ(localizer.text("StatusReady"), "Ready.");

    // An unsupported code also falls back to English.
    localizer.set_language("xx");
    EXPECT_EQ(localizer.language_code(), "en");
}

TEST(Localizer, FillsPlaceholdersInArgumentOrder) {
    // Each argument is applied in turn to the text built so far. So "{0}/{1}" with {"{1}", "b"}
    // first becomes "{1}/{1}", then "b/b". With "{1}/{0}" and {"{0}", "b"}, "{0}" becomes "{0}",
    // then "{1}" becomes "b", giving "b/{0}". Text an argument puts in is not revisited by that
    // same argument, so "{0}" with "{0}{0}" stays "{0}{0}". Only an exact "{N}" is replaced;
    // "{10}" and "{00}" are left alone. An empty argument simply removes its placeholder.
    const Localizer english("en");
    const struct {
        std::string_view key;
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {"ShortcutInvalidTemplate",
         {"Control+Q", "Save settings"},
         "Shortcut \"Control+Q\" is invalid for action \"Save settings\"."},
        {"StatusReady", {}, "Ready."},
        // A placeholder without an argument stays; extra arguments are ignored.
        {"SignedInAsTemplate", {}, "Signed in as {0}."},
        {"ShortcutInvalidTemplate", {"F5"}, "Shortcut \"F5\" is invalid for action \"{1}\"."},
        {"SignedInAsTemplate", {"abc", "unused"}, "Signed in as abc."},
        {"StatusReady", {"x"}, "Ready."},
        // An unknown key is its own template.
        {"{0} and {0}", {"x"}, "x and x"},
        {"{0}/{1}", {"{1}", "b"}, "b/b"},
        {"{1}/{0}", {"{0}", "b"}, "b/{0}"},
        {"{0}", {"{0}{0}"}, "{0}{0}"},
        {"{} {a} {0 {00} {10} { 0} {0}", {"x", "y"}, "{} {a} {0 {00} {10} { 0} x"},
        {"{0}{1}{2}", {"", "B", "C"}, "BC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(english.format(c.key, c.args), c.expected) << c.key;
    }
}

TEST(Localizer, FormatsInTheActiveLanguage) {
    const Localizer polish("pl");
    // Polish uses its own low and high quotation marks around both filled values.
    EXPECT_EQ(polish.format("ShortcutInvalidTemplate", {"Ctrl", "Kopiuj bieżący link"}),
              "Skrót „Ctrl” jest nieprawidłowy dla akcji „Kopiuj bieżący link”.");
    const Localizer german("de");
    EXPECT_EQ(german.format("ShortcutDuplicateTemplate", {"F5"}),
              "Das Tastenkürzel „F5“ ist mehreren Aktionen zugewiesen.");
    const Localizer french("fr");
    // A template without '|' is filled the same way in the active language.
    EXPECT_EQ(french.format("SignedInAsTemplate", {"crate_digger"}), "Connecté en tant que crate_digger.");
}

// Each language's plural rule picks the form: Polish has three, French counts 0 with 1.
TEST(Localizer, CountsTakeTheLanguagesPluralForm) {
    // Each language lists the text expected for the counts 0, 1, 2, 5 and 22 in order.
    const struct {
        std::string_view code;
        std::array<std::string_view, 5> said;  // for 0, 1, 2, 5 and 22
    } cases[] = {
        {"en",
         {"Loaded 0 results.", "Loaded 1 result.", "Loaded 2 results.", "Loaded 5 results.",
          "Loaded 22 results."}},
        {"pl",
         {"Wczytano 0 wyników.", "Wczytano 1 wynik.", "Wczytano 2 wyniki.", "Wczytano 5 wyników.",
          "Wczytano 22 wyniki."}},
        {"de",
         {"0 Ergebnisse geladen.", "1 Ergebnis geladen.", "2 Ergebnisse geladen.", "5 Ergebnisse geladen.",
          "22 Ergebnisse geladen."}},
        {"fr",
         {"0 résultat chargé.", "1 résultat chargé.", "2 résultats chargés.", "5 résultats chargés.",
          "22 résultats chargés."}},
        {"es",
         {"Se han cargado 0 resultados.", "Se ha cargado 1 resultado.", "Se han cargado 2 resultados.",
          "Se han cargado 5 resultados.", "Se han cargado 22 resultados."}},
        {"it",
         {"Caricati 0 risultati.", "Caricato 1 risultato.", "Caricati 2 risultati.", "Caricati 5 risultati.",
          "Caricati 22 risultati."}},
    };
    // The count picks the plural form, and its decimal string is passed separately as argument
    // {0}. English, German, Spanish and Italian take the plural for 0; French takes the singular
    // for 0 and 1. Polish uses the "few" form for 2 and 22 and the "many" form for 0 and 5.
    const std::array<std::uint64_t, 5> counts{0, 1, 2, 5, 22};
    for (const auto& c : cases) {
        const Localizer words(c.code);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            EXPECT_EQ(
                words.format_count("StatusResultsLoadedTemplate", counts[i], {std::to_string(counts[i])}),
                c.said[i])
                << c.code << " " << counts[i];
        }
    }
    // Polish: 12 to 14 are not "few", 112 neither, 104 is.
    const std::pair<std::uint64_t, std::size_t> polish[] = {{12, 2},  {13, 2},  {14, 2},
                                                            {112, 2}, {104, 1}, {21, 2}};
    // plural_form returns the form's index: 0 is "one", 1 is "few", 2 is "many" in Polish. 12, 13,
    // 14 and 112 end in 12 to 14 and so are "many", 104 ends in 4 and is "few", and 21 is "many"
    // because only 1 itself is "one".
    for (const auto& [count, form] : polish) {
        EXPECT_EQ(plural_form("pl", count), form) << count;
    }
    // A text without forms is the same for every count.
    EXPECT_EQ(Localizer("pl").format_count("SignedInAsTemplate", 3, {"me"}), "Zalogowano jako me.");
}

// The access key's letter is marked where a reader looks for it: at the start of a word of three or more
// characters, else where it first occurs; texts without one are only escaped.
TEST(Localizer, CaptionsMarkTheAccessKey) {
    struct Case {
        std::string_view code;
        std::string_view key;
        std::string_view caption;
    };
    // In "C&heck For Updates" no word starts with the key letter, so it goes where 'h' first
    // occurs. In "Usuń z list&y życzeń" no word of three or more characters starts with 'y', so
    // the first 'y' is used. In "Move &To Folder" the start of "To" is used: it is the key
    // letter's first occurrence.
    const Case cases[] = {
        {"en", "SearchButton", "&Search"},
        {"en", "CheckUpdatesButton", "C&heck For Updates"},
        {"en", "MoveToFolderLabel", "Move &To Folder"},
        {"es", "AddToWantlistButton", "Añadir a la lista de &deseos"},  // not the "de" before it
        {"fr", "CollectionItemsLabel", "Élé&ments de la collection"},   // after non-ASCII letters
        {"pl", "RemoveWantlistButton", "Usuń z list&y życzeń"},
        {"de", "DetailsRawJsonLabel", "&API-Rohdaten (JSON)"},
        {"en", "StatusReady", "Ready."},  // no access key
        {"en", "NoSuchKey", "NoSuchKey"},
    };
    for (const Case& c : cases) {
        // A key with no access key, known or unknown, gives its plain text.
        EXPECT_EQ(Localizer(c.code).caption(c.key), c.caption) << c.code << " " << c.key;
    }
}

// Every access key is a letter or digit of its own text, in every language.
TEST(Catalog, AccessKeysAreLettersOfTheirTexts) {
    for (const SupportedLanguage& language : kSupportedLanguages) {
        const Localizer localizer(language.code);
        // access_key_table lists, per language, each key that has an access key and the letter it
        // uses.
        for (const AccessKey& entry : access_key_table(language.code)) {
            const std::string caption = localizer.caption(entry.key);
            const auto marker = caption.find('&');
            // Every listed key must yield a caption with a marker; ASSERT stops before the byte
            // after a missing marker is read.
            ASSERT_NE(marker, std::string::npos) << language.code << " " << entry.key;
            // Only the single byte after '&' is compared, after ASCII lowering, so an uppercase
            // letter in the text matches a lowercase table entry.
            EXPECT_EQ(text::ascii_lower(caption.substr(marker + 1, 1)),
                      text::ascii_lower(std::string(1, entry.letter)))
                << language.code << " " << entry.key;
            // Rejects table entries for keys the catalogs do not have.
            EXPECT_TRUE(kAllKeys.contains(std::string(entry.key))) << entry.key;
        }
    }
}

TEST(LanguageChoice, NormalizeLanguageCode) {
    const struct {
        std::string_view code;
        std::string_view expected;
    } cases[] = {
        {" PL ", "pl"},           {"fr_CA", "fr"}, {"", "en"},    {"x", "en"},       {"e", "en"},
        {"de-DE", "de"},          {"DE", "de"},    {"deu", "de"}, {"Deutsch", "de"}, {"italiano", "it"},
        {"pt-BR", "en"},          {"ru", "en"},    {"en", "en"},  {"Es", "es"},      {"\t\nit\r\n", "it"},
        {"\u00A0fr\u3000", "fr"},  // Unicode white space is trimmed
        {"\u00C9s", "en"},         // only ASCII letters form a code
        {"d\xFF", "en"},           // a pair that is not two whole characters
        {"\xFF\xFE", "en"},       {"   ", "en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_language_code(c.code), c.expected) << c.code;
    }
}

TEST(LanguageChoice, DetectSystemLanguageTakesTheFirstName) {
    const struct {
        std::vector<std::string> names;
        std::string_view expected;
    } cases[] = {
        {{}, "en"},
        {{"pl-PL", "en-US"}, "pl"},
        {{"fil-PH", "de-DE"}, "en"},  // only the first name counts
        {{"de_AT"}, "de"},
        {{"FR"}, "fr"},
        {{"it-IT"}, "it"},
        {{"es-419"}, "es"},
        {{"en-GB", "pl-PL"}, "en"},
        {{"zh-Hant-TW"}, "en"},
        {{"deu"}, "en"},  // the base must be exactly two letters
        {{"-de"}, "en"},
        {{"d"}, "en"},
        {{"", "es-ES"}, "es"},          // empty names are skipped
        {{"\xFF\xFE", "it-IT"}, "it"},  // so are undecodable ones
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detect_system_language(c.names), c.expected) << ::testing::PrintToString(c.names);
    }
}

TEST(LanguageChoice, WithoutACodeTheSystemLanguageDecides) {
    const std::vector<std::string> polish_first = {"pl-PL", "en-US"};
    // With no stored code the system's name list decides, in the same way as
    // detect_system_language.
    EXPECT_EQ(normalize_language_code(std::nullopt, polish_first), "pl");
    EXPECT_EQ(Localizer(std::nullopt, polish_first).text("ErrorPrefix"), "Błąd");
    EXPECT_EQ(Localizer(std::nullopt, std::vector<std::string>{"fil-PH", "de-DE"}).language_code(), "en");
    // With no code and no name list given, the result here is English.
    EXPECT_EQ(Localizer(std::nullopt).language_code(), "en");
    // A stored code, even an unusable one, wins over the system language.
    EXPECT_EQ(Localizer("PL", std::vector<std::string>{"de-DE"}).language_code(), "pl");
    // An empty stored code still counts as stored and becomes English rather than deferring to the
    // system.
    EXPECT_EQ(Localizer("", polish_first).language_code(), "en");
}

TEST(LanguageChoice, SupportedLanguagesMapToComboIndexes) {
    const struct {
        std::string_view code;
        std::string_view display_name;
    } expected[] = {
        {"en", "English"},           {"pl", "polski (Polish)"},   {"de", "Deutsch (German)"},
        {"fr", "français (French)"}, {"es", "español (Spanish)"}, {"it", "italiano (Italian)"},
    };
    // The order of kSupportedLanguages is the order of the language combo box; indexes and codes
    // must map both ways.
    ASSERT_EQ(kSupportedLanguages.size(), std::size(expected));
    for (std::size_t i = 0; i < kSupportedLanguages.size(); ++i) {
        EXPECT_EQ(kSupportedLanguages[i].code, expected[i].code);
        EXPECT_EQ(kSupportedLanguages[i].display_name, expected[i].display_name);
        EXPECT_EQ(language_code_at(i), expected[i].code);
        EXPECT_EQ(language_index(expected[i].code), i);
        // Each supported code survives Localizer's normalization unchanged.
        EXPECT_EQ(Localizer(expected[i].code).language_code(), expected[i].code);
    }
    // No selection gives English.
    EXPECT_EQ(language_code_at(std::nullopt), "en");
    // An index past the last entry (six languages, so 6) also gives English.
    EXPECT_EQ(language_code_at(6), "en");
    // An unsupported code maps to index 0, English's position.
    EXPECT_EQ(language_index("pt"), 0u);
}

}  // namespace
}  // namespace cw
