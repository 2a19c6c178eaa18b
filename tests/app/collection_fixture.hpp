/*
 * Scripts a fake service with three folders, two field definitions, a collection value and one
 * release list per folder, so every Collection-page test starts from the same known data. SetUp
 * registers the GET answers, and open_collection then signs in, switches to page index 2, clicks
 * refresh and asserts that the load succeeded. The static members and helpers give the
 * page-specific paths, controls, cases and expected texts that a suite common to several list
 * pages asks for. screen() takes a snapshot of every control a failing step must not disturb, so a
 * test can compare before and after with one equality.
 */
#pragma once

#include <gtest/gtest.h>

#include "app/collection_page.hpp"
#include "pages_fixture.hpp"

namespace cw::test {

// The Collection page signed in as "me": folders All, Uncategorized and Jazz, items A and B.
class CollectionTest : public SignedInTest {
  public:
    using C = ControlId;

    // Folder 0 counts both items, and ids 1 and 7 are the folders items A and B sit in. The folder
    // combo therefore reads "All (2)", "Uncategorized (1)", "Jazz (1)", and a combo index maps to
    // these ids in this order.
    static constexpr std::string_view kFolders = R"({"folders": [
    {"id": 0, "count": 2, "name": "All", "resource_url": "https://api.discogs.com/users/me/collection/folders/0"},
    {"id": 1, "count": 1, "name": "Uncategorized", "resource_url": "https://api.discogs.com/users/me/collection/folders/1"},
    {"id": 7, "count": 1, "name": "Jazz", "resource_url": "https://api.discogs.com/users/me/collection/folders/7"}]})";

    // Field 1 is a dropdown and field 3 a textarea. Item A has a note only for field 3, so the
    // combo's first entry, Media Condition, starts with an empty value box, while index 1, Notes,
    // shows "bleep bloop blorp.".
    static constexpr std::string_view kFields = R"json({"fields": [
    {"name": "Media Condition", "options": ["Mint (M)", "Near Mint (NM or M-)"], "id": 1, "position": 1,
     "type": "dropdown", "public": true},
    {"name": "Notes", "lines": 3, "id": 3, "position": 3, "type": "textarea", "public": false}]})json";

    // The stats box lists these as minimum, median and maximum, one per line, in that order rather
    // than the order they appear here.
    static constexpr std::string_view kValue =
        R"({"maximum": "$20.00", "median": "$15.00", "minimum": "$10.00"})";

    // Item A sits in folder 1 with instance 11, so each change to it goes to
    // folders/1/releases/2464521/instances/11. Its format, catalogue number, year and note are the
    // fields the filter cases reach.
    static constexpr std::string_view kItemA =
        R"({"id": 2464521, "instance_id": 11, "folder_id": 1, "rating": 3,
    "date_added": "2014-07-16T16:20:21-07:00",
    "basic_information": {"id": 2464521, "title": "Information Chase", "year": 2006,
        "resource_url": "https://api.discogs.com/releases/2464521",
        "formats": [{"qty": "1", "name": "CDr"}],
        "labels": [{"resource_url": "https://api.discogs.com/labels/11647", "catno": "8BP059", "id": 11647,
                    "name": "8bitpeoples"}],
        "artists": [{"id": 103906, "name": "Bit Shifter", "join": "", "anv": ""}]},
    "notes": [{"field_id": 3, "value": "bleep bloop blorp."}]})";

    // Item B has no formats, year or notes, so its editor text is only its line, its rating and
    // its resource URL, with no field section.
    static constexpr std::string_view kItemB = R"({"id": 100, "instance_id": 12, "folder_id": 7, "rating": 0,
    "basic_information": {"id": 100, "title": "Blue Train", "resource_url": "https://api.discogs.com/releases/100",
        "labels": [{"catno": "BLP 1577", "name": "Blue Note"}], "artists": [{"name": "John Coltrane"}]}})";

    // A list line joins "artist - title", label, catalogue number, rating and instance id, each
    // part ending with a period.
    static constexpr std::string_view kLineA =
        "Bit Shifter - Information Chase. 8bitpeoples. 8BP059. Rating 3. Instance 11.";
    static constexpr std::string_view kLineB =
        "John Coltrane - Blue Train. Blue Note. BLP 1577. Rating 0. Instance 12.";

    // Wraps item objects in a one-page pagination envelope whose "items" equals the count passed.
    // For example, {kItemA, kItemB} gives "items": 2 and both objects joined by ", ", and an empty
    // vector gives an empty releases array, which stands for an empty folder.
    static std::string releases(const std::vector<std::string_view>& items) {
        std::string json = R"({"pagination": {"per_page": 100, "pages": 1, "page": 1, "items": )" +
                           std::to_string(items.size()) + R"(, "urls": {}}, "releases": [)";
        for (std::size_t i = 0; i < items.size(); ++i) {
            json += (i > 0 ? ", " : "") + std::string(items[i]);
        }
        return json + "]}";
    }

    // Item C has only an artist and a title, so its line keeps empty label and catalogue parts: ".
    // . .". SetUp does not list it, so tests that need it register their own answer.
    static constexpr std::string_view kItemC =
        R"({"id": 300, "instance_id": 13, "folder_id": 7, "rating": 1,
    "basic_information": {"id": 300, "title": "Mingus Ah Um", "artists": [{"name": "Charles Mingus"}]}})";

  protected:
    // A later answer for the same method and path replaces these, which is how tests change what a
    // refresh returns midway. Only GETs are scripted here, so any save or removal needs its own
    // POST or DELETE answer.
    void SetUp() override {
        service.answer("GET", "/users/me/collection/folders", json_answer(std::string(kFolders)));
        service.answer("GET", "/users/me/collection/fields", json_answer(std::string(kFields)));
        service.answer("GET", "/users/me/collection/value", json_answer(std::string(kValue)));
        service.answer("GET", "/users/me/collection/folders/0/releases",
                       json_answer(releases({kItemA, kItemB})));
        service.answer("GET", "/users/me/collection/folders/1/releases", json_answer(releases({kItemA})));
        service.answer("GET", "/users/me/collection/folders/7/releases", json_answer(releases({kItemB})));
    }

    // What the suite shared with the Wantlist page needs to know of this list.
    static constexpr std::size_t kPage = 2;
    // The page index 2 declared above is the one open_collection switches to before refreshing.
    static constexpr ControlId kList = C::collection_items_list;
    static constexpr ControlId kEditor = C::collection_editor_box;
    static constexpr ControlId kRefresh = C::refresh_collection_button;
    static constexpr ControlId kRemoveItem = C::collection_remove_item;
    // All's releases, the list open_collection loads first because folder index 0 is selected
    // after a refresh.
    static constexpr std::string_view kListPath = "/users/me/collection/folders/0/releases";
    // B's change path is built from its own folder 7, release 100 and instance 12.
    static constexpr std::string_view kPathOfB = "/users/me/collection/folders/7/releases/100/instances/12";
    static std::string list_of(const std::vector<std::string_view>& items) { return releases(items); }
    static std::vector<std::string_view> first_three() { return {kItemA, kItemB, kItemC}; }
    // The singular is used only for exactly one item, so 0 gives "Loaded 0 collection items.".
    static std::string loaded(std::size_t count) {
        return "Loaded " + std::to_string(count) + (count == 1 ? " collection item." : " collection items.");
    }
    // The buttons that change the selected item, then the one that opens it.
    static std::vector<ControlId> selection_buttons() {
        return {C::save_field_button, C::save_rating_button, C::remove_from_collection_button,
                C::collection_open_details_button};
    }
    // The choices a cleared selection resets.
    static std::vector<std::pair<ControlId, std::size_t>> cleared_choices() {
        // Each pair is a combo and the index it returns to once no item is selected.
        return {{C::collection_rating_combo, 0}, {C::move_to_folder_combo, 0}};
    }
    // An item but no field chosen: saving a field does nothing either.
    void change_with_a_partial_selection() {
        ui.user_select(C::collection_items_list, 0);
        ui.user_select(C::collection_field_combo, std::nullopt);
        ui.click(C::save_field_button);
    }
    // Answers failing every change of item A, and the status each failure shows.
    std::vector<std::pair<ControlId, std::string>> failing_changes() {
        // Item A's instance path. Each expected status quotes it without the leading slash, hence
        // substr(1).
        const std::string path = "/users/me/collection/folders/1/releases/2464521/instances/11";
        // Each action fails in a different way (a refusal, a 500 with a JSON body and a 404
        // refusal), yet every status takes the same "request failed" form naming the path.
        service.answer("POST", path + "/fields/1", refusal());
        service.answer("POST", path, json_answer("{}", 500));
        service.answer("DELETE", path, refusal(404));
        ui.user_type(C::field_value_box, "Mint");
        return {
            {C::save_field_button, "Error: Discogs request failed: " + path.substr(1) + "/fields/1"},
            {C::save_rating_button, "Error: Discogs request failed: " + path.substr(1)},
            {C::remove_from_collection_button, "Error: Discogs request failed: " + path.substr(1)},
        };
    }
    // Each entry pairs a description, a starting line, a button, the items the following refresh
    // returns and a line index. In "remove the last line" the refresh returns two items and the
    // index is 1, the last line left, and an emptied list gives 0.
    static std::vector<PlaceCase> place_cases() {
        return {
            {"save on the first line", 0, C::save_rating_button, {kItemA, kItemB, kItemC}, 0},
            {"save on the middle line", 1, C::save_field_button, {kItemA, kItemB, kItemC}, 1},
            {"save on the last line", 2, C::save_rating_button, {kItemA, kItemB, kItemC}, 2},
            {"the saved item is listed elsewhere now", 0, C::save_rating_button, {kItemB, kItemC, kItemA}, 2},
            {"remove the first line", 0, C::remove_from_collection_button, {kItemB, kItemC}, 0},
            {"remove the middle line", 1, C::remove_from_collection_button, {kItemA, kItemC}, 1},
            {"remove the last line", 2, C::remove_from_collection_button, {kItemA, kItemB}, 1},
            {"the list became empty", 0, C::remove_from_collection_button, {}, 0},
        };
    }
    static constexpr ControlId kFilterInput = C::collection_filter_input;
    // Over first_three(): each field the filter reads, without regard to case or accents.
    static std::vector<FilterCase> filter_cases() {
        // "ch" matches the title "Chase" and the artist "Charles Mingus", but nothing of Blue
        // Train. "cdr", "2006" and "BLEEP bloop" each reach item A only through its format, year
        // or note, and "no such record" expects an empty list.
        return {
            {"bit SHIFTER", {"Information Chase"}},
            {"Infórmatión chase", {"Information Chase"}},
            {"blue", {"Blue Train"}},
            {"blue note", {"Blue Train"}},
            {"8bp059", {"Information Chase"}},
            {"cdr", {"Information Chase"}},
            {"2006", {"Information Chase"}},
            {"BLEEP bloop", {"Information Chase"}},
            {"ch", {"Information Chase", "Mingus Ah Um"}},
            {"no such record", {}},
        };
    }
    static constexpr ControlId kOpenDetailsItem = C::collection_open_details_item;
    // The releases of lines 1 and 2: their ids, titles and web pages.
    static constexpr std::array<ReleaseOfLine, 2> kReleases{{
        {"2464521", "Information Chase", "https://www.discogs.com/release/2464521"},
        {"100", "Blue Train", "https://www.discogs.com/release/100"},
    }};
    static constexpr ControlId kUserInput = C::collection_user_input;
    static constexpr std::string_view kUserMissingKey = "CollectionUserMissingMessage";
    // The name is percent-encoded, so "someone/else" becomes "someone%2Felse" and its slash cannot
    // split the path.
    static constexpr std::string_view kOtherUsersPath = "/users/someone%2Felse/collection/folders";
    // The settings key a refresh stores the browsed user name under, which the tests read back
    // from the saved settings.
    static constexpr std::string_view kBrowseUserSetting = "collection_browse_user";
    // Each entry names a control, an index to select and a text to type. Only the value box
    // carries text, and the others are selection changes.
    static std::vector<UnsavedEdit> unsaved_edits() {
        return {{C::collection_items_list, 0, ""},
                {C::collection_field_combo, 1, ""},
                {C::field_value_box, 0, "half typed"},
                {C::collection_rating_combo, 5, ""},
                {C::move_to_folder_combo, 2, ""}};
    }
    // The editor's own texts are in Polish.
    void expect_texts_in_polish() const {
        // Item A's rating 3 follows the translated rating label, so this finds the Polish label on
        // the selected item.
        EXPECT_NE(text(C::collection_editor_box).find(polish("RatingLabel") + ": 3"), std::string::npos)
            << text(C::collection_editor_box);
        EXPECT_NE(text(C::collection_editor_box).find(polish("CollectionFieldLabel") + ":"),
                  std::string::npos);
    }
    static constexpr std::string_view kPathOfA =
        "/users/me/collection/folders/1/releases/2464521/instances/11";
    // The signed-in user's name written differently.
    static constexpr std::string_view kOwnNameRetyped = "ME ";
    void save_the_selection() { ui.click(C::save_rating_button); }
    // Writes the owner straight into the app state so the shown list counts as another user's
    // without a service round trip. The change is made only when write() yields access.
    void show_another_owner() {
        if (auto state = app->state.write()) {
            state->collection.list.owner = "someone";
        }
    }
    // The three buttons line up index by index with change_actions below: field save, rating save
    // and removal.
    static std::vector<ControlId> change_buttons() {
        return {C::save_field_button, C::save_rating_button, C::remove_from_collection_button};
    }
    static std::vector<std::string_view> change_actions() {
        return {"save-collection-field", "save-collection-rating", "remove-collection-item"};
    }
    // Removal and load-more are off for another owner's list, and both sort directions stay off
    // until an order is chosen. This matches the menu the context-menu test expects for a list
    // owned by someone else.
    static std::vector<std::pair<ControlId, bool>> menu_of_another_owners_list() {
        return {{C::collection_open_details_item, true},    {C::collection_remove_item, false},
                {C::collection_load_more_item, false},      {C::collection_load_all_item, true},
                {C::collection_export_item, true},          {C::collection_sort_artist_item, true},
                {C::collection_sort_title_item, true},      {C::collection_sort_year_item, true},
                {C::collection_sort_date_added_item, true}, {C::collection_sort_rating_item, true},
                {C::collection_sort_service_item, true},    {C::collection_sort_ascending_item, false},
                {C::collection_sort_descending_item, false}};
    }
    // An empty list as the service may send it, and the full one again.
    static constexpr std::string_view kEmptyingPath = "/users/me/collection/folders";
    // Here "folders" is an object rather than an array, and the page must treat this as having no
    // folders.
    static constexpr std::string_view kEmptyAnswer = R"({"folders": {}})";
    static std::string full_answer() { return std::string(kFolders); }
    // Beside the list and the editor, the folders, fields and the state are empty too.
    void expect_the_rest_empty() {
        EXPECT_TRUE(ui.items_of(C::folder_combo).empty());
        EXPECT_EQ(ui.selection_of(C::folder_combo), std::nullopt);
        EXPECT_TRUE(ui.items_of(C::collection_field_combo).empty());
        EXPECT_TRUE(ui.items_of(C::move_to_folder_combo).empty());
        EXPECT_EQ(text(C::field_value_box), "");
        auto state = app->state.read();
        // read() can fail while the state is held elsewhere. The ASSERT ends the check there
        // instead of dereferencing an empty handle.
        ASSERT_TRUE(state) << "the state is held elsewhere";
        EXPECT_TRUE(state->collection.list.view.shown.empty());
        EXPECT_TRUE(state->collection.folders.empty());
    }
    // A field value emptied: the service keeps the old value when a blank one is sent.
    static constexpr ControlId kEmptiedBox = C::field_value_box;
    static constexpr ControlId kSaveEmptied = C::save_field_button;
    void choose_a_text_to_empty() {
        // Field index 1 is Notes, the only field holding a value on item A, so there is text to
        // empty.
        ui.user_select(C::collection_field_combo, 1);
        ASSERT_EQ(text(C::field_value_box), "bleep bloop blorp.");
    }
    static std::vector<EmptiedText> emptied_texts() {
        // Both an empty and a whitespace-only value are expected to give the same kept-value
        // message and leave the box empty.
        return {{"", std::nullopt, {english("EmptiedTextKeptMessage")}, ""},
                {" \r\n ", std::nullopt, {english("EmptiedTextKeptMessage")}, ""}};
    }
    // Gives the shared suite a name that is not tied to this page.
    void open_list(const std::string& settings_members = "") { open_collection(settings_members); }

    // Signed in as "me", on the Collection page, with the collection loaded (folder All, item A
    // selected).
    void open_collection(const std::string& settings_members = "") {
        open_signed_in(settings_members);
        ui.set_current_page(2);
        ui.click(C::refresh_collection_button);
        // rfind with position 0 matches only at the start, so this is a prefix test for "Loaded ".
        ASSERT_EQ(status().rfind("Loaded ", 0), 0u) << status();
    }

    // The controls a failed step must leave alone.
    struct Screen {
        // Item lists, then selections, then texts, in the same order screen() fills them.
        std::vector<std::string> folders, items, fields, move_targets;
        std::optional<std::size_t> folder, item, field, rating, move_target;
        std::string stats, editor, value;
        // The defaulted equality compares every member, so any changed item list, selection or
        // text fails the comparison.
        bool operator==(const Screen&) const = default;
    };
    // Reads each control's current items, selection or text at the moment of the call. Only the
    // snapshot is kept, not a live view.
    Screen screen() const {
        return Screen{ui.items_of(C::folder_combo),
                      ui.items_of(C::collection_items_list),
                      ui.items_of(C::collection_field_combo),
                      ui.items_of(C::move_to_folder_combo),
                      ui.selection_of(C::folder_combo),
                      ui.selection_of(C::collection_items_list),
                      ui.selection_of(C::collection_field_combo),
                      ui.selection_of(C::collection_rating_combo),
                      ui.selection_of(C::move_to_folder_combo),
                      text(C::collection_stats_box),
                      text(C::collection_editor_box),
                      text(C::field_value_box)};
    }
};

}  // namespace cw::test
