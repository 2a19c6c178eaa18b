/*
 * Tests the renderers that turn a parsed JSON answer into EntityDetails sections, plus
 * compose_details_text, which joins the non-blank sections under localized headings. Release,
 * master, artist, label and user renderers build their lines from the answer's members.
 * Per-element line renderers, combined through list_section, fill the tracklist, credits,
 * identifiers, formats and videos. The tests cover full fixture answers, fallbacks, answers of the
 * wrong shape or type, markup removal in profiles and notes, raw JSON layout, and that no
 * translation keeps an English line label.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/details/entity_details.hpp"
#include "core/localization/catalog.hpp"
#include "support/test_data.hpp"

namespace cw {
namespace {

// Reads details/<name> from the shared test data and parses it, so each test starts from a fresh
// copy that it may edit.
Json fixture(const std::string& name) {
    return Json::parse(test::read_test_data("details/" + name));
}

const Localizer english{"en"};

// Labelled lines within a section are joined with CR LF and list values with ", ". Each format
// becomes one line, which is why "CD, 1" starts its own line.
TEST(RenderRelease, FillsEverySectionFromAFullAnswer) {
    const Json answer = fixture("release.json");
    const EntityDetails d = render_release(answer, 4021, english);

    EXPECT_EQ(d.title, "Harbour Lights");
    EXPECT_EQ(d.subtitle,
              "Artists: Mira Kestrel, The Quiet Tide\r\n"
              "Labels: Saltmarsh Records, Lanternfish\r\n"
              "Catalog number: SALT 007, LF-12");
    EXPECT_EQ(d.summary,
              "Release ID: 4021\r\n"
              "Released: 04 Jun 2003\r\n"
              "Country: Netherlands\r\n"
              "Genre: Electronic, Jazz\r\n"
              "Style: Downtempo, Nu Jazz\r\n"
              "Series: Harbour Sessions\r\n"
              "Formats: Vinyl, 2, LP, Album\r\n"
              "CD, 1\r\n"
              "Data quality: Needs Vote\r\n"
              "Lowest price: 12.5\r\n"
              "For sale: 17");
    // The four stats lines come from the "community" object.
    EXPECT_EQ(d.stats, "Have: 210\r\nWant: 455\r\nCommunity average: 4.5\r\nCommunity votes: 38");
    // A heading row reads as its title; a track without artists keeps two spaces before its duration.
    EXPECT_EQ(d.tracklist,
              "Side One\r\nA1 Low Water  4:12\r\nA2 Beacon The Quiet Tide 6:40\r\nB1 Night Ferry");
    // Extra artists first, then companies, which have no anv or role.
    EXPECT_EQ(d.credits, "Ode Varga O. Varga Mastered By\r\nPia Lund  Photography By\r\nDockside Pressing");
    EXPECT_EQ(d.identifiers, "Barcode: 8 712345 678906 Text\r\nMatrix / Runout: SALT 007-A");
    EXPECT_EQ(
        d.notes,
        "Release notes: Recorded live to tape.\r\nThanks to everyone at the harbour.\r\n"
        "Barcode and other identifiers: Barcode: 8 712345 678906 Text\r\nMatrix / Runout: SALT 007-A\r\n"
        "Videos: Low Water (Official) https://www.youtube.com/watch?v=aaaaaaaaaaa\r\n"
        "https://www.youtube.com/watch?v=bbbbbbbbbbb");
    // raw_json equals the answer's two-space dump, the same layout that the RawJson test spells
    // out.
    EXPECT_EQ(d.raw_json, answer.dump(2));
    // The lookup, not the renderer, fills these.
    EXPECT_FALSE(d.release_id.has_value());
    EXPECT_EQ(d.kind_label, "");
    EXPECT_EQ(d.web_url, "");

    // Sections follow a fixed order, each under "<Heading>:" with a blank line between them. Title
    // and subtitle never appear in the composed text.
    EXPECT_EQ(compose_details_text(d, english),
              "Summary:\r\n" + d.summary + "\r\n\r\nStats:\r\n" + d.stats + "\r\n\r\nTracklist:\r\n" +
                  d.tracklist + "\r\n\r\nCredits:\r\n" + d.credits + "\r\n\r\nIdentifiers:\r\n" +
                  d.identifiers + "\r\n\r\nNotes:\r\n" + d.notes);
}

// The first non-blank of released_formatted and released is used, untrimmed; otherwise the year is
// used as text, even the string "0". No date member at all leaves out the Released line.
TEST(RenderRelease, ReleasedFallsBackToDateThenYear) {
    const struct {
        const char* answer;
        const char* summary;
    } cases[] = {
        {R"({"released_formatted": "Jun 2003", "released": "2003-06-00", "year": 2003})",
         "Release ID: 1\r\nReleased: Jun 2003"},
        {R"({"released": "2003-06-00", "year": 2003})", "Release ID: 1\r\nReleased: 2003-06-00"},
        {R"({"released_formatted": " ", "released": "", "year": 2003})", "Release ID: 1\r\nReleased: 2003"},
        {R"({"released": " 2003 "})", "Release ID: 1\r\nReleased:  2003 "},
        {R"({"released_formatted": null, "year": "0"})", "Release ID: 1\r\nReleased: 0"},
        {R"({"country": "UK"})", "Release ID: 1\r\nCountry: UK"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render_release(Json::parse(c.answer), 1, english).summary, c.summary) << c.answer;
    }
}

// Without "community" the stats section is empty and its heading is dropped, while the sections
// around it keep their blank-line separators.
TEST(RenderRelease, MissingCommunityLeavesNoStatsSection) {
    Json answer = fixture("release.json");
    answer.erase("community");
    const EntityDetails d = render_release(answer, 4021, english);
    EXPECT_EQ(d.stats, "");
    const std::string composed = compose_details_text(d, english);
    EXPECT_EQ(composed.find("Stats:"), std::string::npos);
    EXPECT_NE(composed.find("Summary:\r\nRelease ID: 4021"), std::string::npos);
    EXPECT_NE(composed.find("\r\n\r\nTracklist:\r\n"), std::string::npos);
}

// Comparing the whole record shows that every field other than summary and raw_json keeps its
// default.
TEST(RenderRelease, EmptyObjectGivesOnlyTheIdLine) {
    const EntityDetails d = render_release(Json::object(), -5, english);
    // Whole strings are moved in: assigning short literals trips a false -Wrestrict in GCC 12 Release builds.
    EntityDetails expected;
    expected.summary = std::string("Release ID: -5");
    expected.raw_json = std::string("{}");
    EXPECT_EQ(d, expected);
    EXPECT_EQ(compose_details_text(d, english), "Summary:\r\nRelease ID: -5");
}

// Each renderer joins its parts with single spaces, then trims only the ends of the whole line, so
// an empty middle part leaves a double space, as in "A1 T  3:00". Track artist names repeated with
// different case appear once ("X, Y"). identifier_line gives at least ":". format_line drops a
// blank qty, prints a numeric one, and gives "" when nothing is usable.
TEST(LineRenderers, TrimOnlyTheEndsAndDropEmptyLines) {
    const struct {
        std::string (*render)(const Json&);
        const char* element;
        const char* line;
    } cases[] = {
        {track_line, R"({"position": "A1", "title": "T", "duration": "3:00"})", "A1 T  3:00"},
        {track_line, R"({"title": "Heading"})", "Heading"},
        {track_line,
         R"({"position": "1", "title": "T", "artists": [{"name": "X"}, {"name": "x"}, {"name": "Y"}]})",
         "1 T X, Y"},
        {track_line, R"({"position": " ", "title": " T "})", "T"},
        {credit_line, R"({"name": "N", "anv": "", "role": "Mixed By"})", "N  Mixed By"},
        {credit_line, R"({"name": "Studio"})", "Studio"},
        {identifier_line, R"({"type": "Barcode", "value": "123"})", "Barcode: 123"},
        {identifier_line, R"({"type": "Barcode", "value": "123", "description": "Scanned"})",
         "Barcode: 123 Scanned"},
        {identifier_line, R"({})", ":"},
        {identifier_line, R"("just text")", ":"},
        {video_line, R"({"title": "V", "uri": "u"})", "V u"},
        {video_line, R"({"uri": "u"})", "u"},
        {format_line, R"({"name": "Vinyl", "qty": "1", "descriptions": ["7\"", "Single"]})",
         "Vinyl, 1, 7\", Single"},
        {format_line, R"({"name": "File", "qty": " ", "descriptions": ["MP3"]})", "File, MP3"},
        {format_line, R"({"name": "CD", "qty": 2})", "CD, 2"},
        {format_line, R"({"descriptions": "LP"})", ""},
        {format_line, R"(null)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.render(Json::parse(c.element)), c.line) << c.element;
    }
    // A null pointer or a non-array gives "". Elements whose line is empty, here {} and 7, are
    // dropped, and the rest are joined with CR LF.
    EXPECT_EQ(list_section(nullptr, track_line), "");
    const Json list = Json::parse(R"([{"title": "A"}, {}, 7, {"title": "B"}])");
    EXPECT_EQ(list_section(&list, track_line), "A\r\nB");
    const Json not_a_list = Json::parse(R"({"title": "A"})");
    EXPECT_EQ(list_section(&not_a_list, track_line), "");
}

// A master's videos fill the identifiers section, and without "notes" its notes stay empty.
TEST(RenderMaster, PutsVideosUnderIdentifiers) {
    const Json answer = fixture("master.json");
    const EntityDetails d = render_master(answer, 880, english);
    EXPECT_EQ(d.title, "Harbour Lights");
    EXPECT_EQ(d.subtitle, "Mira Kestrel");
    EXPECT_EQ(d.summary,
              "Master ID: 880\r\nMain release: 4021\r\nYear: 2003\r\nGenre: Electronic\r\nStyle: Downtempo");
    EXPECT_EQ(d.stats,
              "Versions URL: https://api.discogs.com/masters/880/versions\r\n"
              "Main release URL: https://api.discogs.com/releases/4021");
    EXPECT_EQ(d.tracklist, "1 Low Water  4:12\r\n2 Beacon  6:40");
    // Credits read name, anv, role; the empty role after "Mira K." and the missing anv before
    // "Producer" follow the same space-joining rule.
    EXPECT_EQ(d.credits, "Mira Kestrel Mira K.\r\nOde Varga  Producer");
    EXPECT_EQ(d.identifiers, "Beacon (Live) https://www.youtube.com/watch?v=ccccccccccc");
    EXPECT_EQ(d.notes, "");
    EXPECT_NE(compose_details_text(d, english).find("Identifiers:\r\nBeacon (Live) "), std::string::npos);
}

// A non-blank profile appears both as a Profile line in the summary and alone as the notes. An
// empty profile removes both, and compose then drops the Notes heading.
TEST(RenderArtist, ProfileFillsSummaryAndNotes) {
    const EntityDetails d = render_artist(fixture("artist.json"), 311, english);
    EXPECT_EQ(d.title, "Mira Kestrel");
    EXPECT_EQ(d.subtitle, "Miranda Kestrel-Hart");
    EXPECT_EQ(d.summary,
              "Artist ID: 311\r\nProfile: Dutch producer and pianist.\r\n"
              "Name variations: M. Kestrel, Kestrel\r\nAliases: Low Tide Ensemble\r\nGroups: The Quiet Tide");
    EXPECT_EQ(d.stats,
              "Releases URL: https://api.discogs.com/artists/311/releases\r\nData quality: Needs Vote");
    EXPECT_EQ(d.tracklist, "");
    EXPECT_EQ(d.credits, "");
    EXPECT_EQ(d.identifiers, "");
    EXPECT_EQ(d.notes, "Dutch producer and pianist.");

    Json empty_profile = fixture("artist.json");
    empty_profile["profile"] = "";
    const EntityDetails e = render_artist(empty_profile, 311, english);
    EXPECT_EQ(e.summary.find("Profile"), std::string::npos);
    EXPECT_EQ(e.notes, "");
    EXPECT_EQ(compose_details_text(e, english).find("Notes:"), std::string::npos);

    // A group lists its members where a person lists the groups it belongs to.
    const Json group = Json::parse(R"({"name": "The Quiet Tide", "members": [
        {"id": 311, "name": "Mira Kestrel", "active": true}, {"id": 313, "name": "Jon Brand", "active": false}]})");
    // Members are listed in answer order whether or not they are active.
    EXPECT_EQ(render_artist(group, 312, english).summary,
              "Artist ID: 312\r\nMembers: Mira Kestrel, Jon Brand");
}

// The contact text keeps its own line breaks. It fills the subtitle and a Contact line, and the
// notes repeat the Profile and Contact lines.
TEST(RenderLabel, ContactAndParentLabel) {
    const EntityDetails d = render_label(fixture("label.json"), 90, english);
    EXPECT_EQ(d.title, "Saltmarsh Records");
    EXPECT_EQ(d.subtitle, "Saltmarsh Records\r\nPostbus 12\r\nRotterdam");
    EXPECT_EQ(d.summary,
              "Label ID: 90\r\nProfile: Independent label from Rotterdam.\r\n"
              "Contact: Saltmarsh Records\r\nPostbus 12\r\nRotterdam\r\n"
              "Parent label: Estuary Group\r\nSub-labels: Lanternfish, Saltmarsh Archive");
    EXPECT_EQ(d.stats, "Releases URL: https://api.discogs.com/labels/90/releases\r\nData quality: Correct");
    EXPECT_EQ(d.notes,
              "Profile: Independent label from Rotterdam.\r\nContact: Saltmarsh Records\r\nPostbus "
              "12\r\nRotterdam");
    // Concatenating the three sections checks that all of them are empty in one comparison.
    EXPECT_EQ(d.tracklist + d.credits + d.identifiers, "");
}

// A user profile has no id line, so a blank profile and no other members give an empty summary,
// and compose_details_text returns "".
TEST(RenderUserProfile, HasNoIdLine) {
    const EntityDetails d = render_user_profile(fixture("user.json"), english);
    EXPECT_EQ(d.title, "tidewatcher");
    EXPECT_EQ(d.subtitle, "Tess Harrow");
    EXPECT_EQ(d.summary,
              "Profile: Collector of Dutch jazz.\r\nHome page: https://tidewatcher.example\r\nRank: 12.0\r\n"
              "Collection: 1240\r\nWantlist: 86");
    EXPECT_EQ(d.stats,
              "Collection URL: https://api.discogs.com/users/tidewatcher/collection/folders\r\n"
              "Wantlist URL: https://api.discogs.com/users/tidewatcher/wants");
    EXPECT_EQ(d.notes, "Collector of Dutch jazz.");

    const EntityDetails blank =
        render_user_profile(Json::parse(R"({"username": "x", "profile": " "})"), english);
    EXPECT_EQ(blank.summary, "");
    EXPECT_EQ(compose_details_text(blank, english), "");
}

// Answers of the wrong shape never fail: texts are empty, ids still head the summaries.
TEST(EntityRenderers, AcceptAnyAnswerShape) {
    // null, arrays, a string, a number, a boolean and an empty object are all answers that are not
    // usable objects.
    const char* answers[] = {"null", "[]", "[{\"title\": \"x\"}]", "\"text\"", "42", "true", "{}"};
    for (const char* text : answers) {
        const Json answer = Json::parse(text);
        const struct {
            EntityDetails details;
            const char* summary;
        } rendered[] = {
            {render_release(answer, 7, english), "Release ID: 7"},
            {render_master(answer, 7, english), "Master ID: 7"},
            {render_artist(answer, 7, english), "Artist ID: 7"},
            {render_label(answer, 7, english), "Label ID: 7"},
            {render_user_profile(answer, english), ""},
        };
        // A fresh default record per renderer means every other field must stay at its default
        // value.
        for (const auto& r : rendered) {
            EntityDetails expected;
            expected.summary = r.summary;
            expected.raw_json = answer.dump(2);
            EXPECT_EQ(r.details, expected) << text;
        }
    }
}

// A text member that holds other JSON prints as compact JSON, as the title array does. A list
// member that is not an array gives nothing. Inside arrays, null and other elements without usable
// text are skipped, while numbers and booleans print as JSON text ("5", "true", "1.0"). A notes
// number prints as "12", and the lone null identifier still yields ":".
TEST(EntityRenderers, MistypedMembersReadAsTextOrNothing) {
    const Json answer = Json::parse(R"({
        "title": ["Two", "Parts"], "artists": {"name": "Not a list"}, "labels": [null, 3, {"name": 5}],
        "community": [1], "formats": [null, "x", {"qty": 1}], "tracklist": "A1 Intro",
        "extraartists": [{"name": {"first": "A"}}], "companies": 7, "identifiers": [null],
        "videos": [[]], "notes": 12, "genres": "Jazz", "styles": [null, true, 1.0]
    })");
    const EntityDetails d = render_release(answer, 1, english);
    EXPECT_EQ(d.title, R"(["Two","Parts"])");
    EXPECT_EQ(d.subtitle, "Labels: 5");
    EXPECT_EQ(d.summary, "Release ID: 1\r\nStyle: true, 1.0\r\nFormats: 1");
    EXPECT_EQ(d.stats, "");
    EXPECT_EQ(d.tracklist, "");
    EXPECT_EQ(d.credits, R"({"first":"A"})");
    EXPECT_EQ(d.identifiers, ":");
    EXPECT_EQ(d.notes, "Release notes: 12\r\nBarcode and other identifiers: :");
}

// Keys are sorted by bytes, so "B" comes before "a" and the non-ASCII key comes last. Indentation
// is two spaces with LF only. 4.0 keeps its decimal point and empty containers stay as {} and [].
// An invalid byte in a string is replaced by the three bytes shown rather than making the dump
// fail.
TEST(RawJson, SortedTwoSpaceIndentLineFeeds) {
    const Json answer =
        Json::parse(R"({"z": 1, "b": [], "a": {"d": 4.0, "c": {}}, "\u00e9": "caf\u00e9", "B": [1, 0.5]})");
    EXPECT_EQ(raw_json(answer),
              "{\n"
              "  \"B\": [\n"
              "    1,\n"
              "    0.5\n"
              "  ],\n"
              "  \"a\": {\n"
              "    \"c\": {},\n"
              "    \"d\": 4.0\n"
              "  },\n"
              "  \"b\": [],\n"
              "  \"z\": 1,\n"
              "  \"\u00e9\": \"caf\u00e9\"\n"
              "}");
    EXPECT_EQ(raw_json(Json::array()), "[]");
    EXPECT_EQ(raw_json(Json("bad \xFF byte")), "\"bad \xEF\xBF\xBD byte\"");
}

// The lines of a text, split at CR LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each search starts after the previous separator. The text after the last CR LF is always
    // pushed, so "" gives one empty line and "a\r\n" gives "a" and "".
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Every line label of the five kinds is a catalog text ("Info..." keys): in each translation no line of a
// kind's details starts with an English label that the language words otherwise, and each label the
// details use is one of the language's.
TEST(EntityRenderers, NoEnglishLabelRemainsInATranslation) {
    // Every English catalog key starting with "Info" is treated as a line label to check.
    std::vector<std::string_view> label_keys;
    for (const CatalogEntry& entry : catalog_table("en")) {
        if (entry.key.starts_with("Info")) {
            label_keys.push_back(entry.key);
        }
    }
    // This floor keeps the test from passing vacuously if the key prefix ever matched almost
    // nothing.
    ASSERT_GE(label_keys.size(), 40u);
    const Localizer english_words{"en"};
    const struct {
        const char* fixture;
        EntityDetails (*render)(const Json&, const Localizer&);
    } kinds[] = {
        {"release.json", [](const Json& a, const Localizer& w) { return render_release(a, 4021, w); }},
        {"master.json", [](const Json& a, const Localizer& w) { return render_master(a, 880, w); }},
        {"artist.json", [](const Json& a, const Localizer& w) { return render_artist(a, 311, w); }},
        {"label.json", [](const Json& a, const Localizer& w) { return render_label(a, 90, w); }},
        {"user.json", [](const Json& a, const Localizer& w) { return render_user_profile(a, w); }},
    };
    for (const SupportedLanguage& language : kSupportedLanguages) {
        if (language.code == "en") {
            continue;
        }
        const Localizer words(language.code);
        for (const auto& kind : kinds) {
            const EntityDetails d = kind.render(fixture(kind.fixture), words);
            // The subtitle is added because it holds labelled lines, such as a release's Artists
            // line, that compose_details_text leaves out.
            const std::string text = d.subtitle + "\r\n" + compose_details_text(d, words);
            std::size_t labelled = 0;
            for (const std::string& line : lines_of(text)) {
                for (std::string_view key : label_keys) {
                    const std::string own = words.text(key) + ": ";
                    const std::string english_label = english_words.text(key) + ": ";
                    // Lines using the language's own label are counted. The English label is only
                    // checked where the translation differs from it, since an identical word is
                    // not a leftover.
                    labelled += line.starts_with(own) ? 1 : 0;
                    if (own != english_label) {
                        EXPECT_FALSE(line.starts_with(english_label))
                            << language.code << " " << kind.fixture << ": " << line;
                    }
                }
            }
            // At least two labelled lines per kind show the renderer actually drew its labels from
            // the given localizer.
            EXPECT_GE(labelled, 2u) << language.code << " " << kind.fixture;
        }
    }
}

// Square-bracket markup is removed from profiles and notes. [a=Name] and [l=Name] become the name,
// [m=N] becomes "master N", [rN] becomes "release N", [url=U]Text[/url] becomes "Text (U)", and
// [b] and [i] tags are dropped.
TEST(EntityRenderers, ProfilesAndNotesReadWithoutMarkup) {
    const Json artist =
        Json::parse(R"({"profile": "Plays with [a=Charlie Parker] on [m=5460]. [b]Bold[/b]"})");
    const EntityDetails d = render_artist(artist, 1, english);
    EXPECT_EQ(d.notes, "Plays with Charlie Parker on master 5460. Bold");
    EXPECT_EQ(d.summary, "Artist ID: 1\r\nProfile: Plays with Charlie Parker on master 5460. Bold");
    // The raw JSON stays as received.
    EXPECT_NE(d.raw_json.find("[a=Charlie Parker]"), std::string::npos);

    const Json label = Json::parse(R"({"profile": "[b]Label owner:[/b] [a=Carl Craig]."})");
    // The German localizer changes only the label ("Profil"); the profile text itself is not
    // translated.
    EXPECT_EQ(render_label(label, 2, Localizer("de")).notes, "Profil: Label owner: Carl Craig.");
    const Json release = Json::parse(R"({"notes": "Mastered at [l=Dockside]. See [r123]."})");
    EXPECT_EQ(render_release(release, 3, english).notes,
              "Release notes: Mastered at Dockside. See release 123.");
    const Json master = Json::parse(R"({"notes": "[url=https://x.example]Site[/url]"})");
    EXPECT_EQ(render_master(master, 4, english).notes, "Site (https://x.example)");
    const Json user = Json::parse(R"({"profile": "[i]Collector[/i]"})");
    EXPECT_EQ(render_user_profile(user, english).notes, "Collector");
}

// Sections blank after trimming, such as whitespace around CR LF, are dropped. Non-blank sections
// are copied untrimmed, like " n ". Headings come from the Polish catalog, and title and subtitle
// never appear.
TEST(ComposeDetailsText, LocalizedHeadingsBlankSectionsDropped) {
    EntityDetails d;
    d.title = std::string("Not shown");
    d.subtitle = std::string("Not shown either");
    d.summary = std::string("S");
    d.stats = std::string(" \r\n ");
    d.tracklist = std::string("T1\r\nT2");
    d.notes = std::string(" n ");
    d.raw_json = std::string("{}");
    const Localizer polish{"pl"};
    EXPECT_EQ(compose_details_text(d, polish),
              "Podsumowanie:\r\nS\r\n\r\nLista utwor\u00F3w:\r\nT1\r\nT2\r\n\r\nUwagi:\r\n n ");
    // A default record has only blank sections, so nothing is composed.
    EXPECT_EQ(compose_details_text(EntityDetails{}, polish), "");
}

}  // namespace
}  // namespace cw
