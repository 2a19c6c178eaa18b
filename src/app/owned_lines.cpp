/*
 * Ends search-hit lines and the Details text with what the signed-in user's local copy says they
 * own. read_ownership builds a snapshot on the worker, and the state's ownership keeps it together
 * with the user it was read for. signed_in_index uses that snapshot only while its user matches
 * the signed-in one. owned_line and shown_details_text join the ownership text to the base text,
 * and reword_hits rebuilds a whole list's lines with it.
 */
#include "app/owned_lines.hpp"

#include <filesystem>
#include <system_error>

#include "app/text_box.hpp"
#include "core/catalogue/catalogue_store.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

// The index of the signed-in user, none for another user's or without one.
const catalogue::OwnershipIndex* signed_in_index(const AppState& state) {
    // The names are compared ignoring ASCII case; an index read for another user, or with nobody
    // signed in, gives no ownership text.
    if (!state.ownership.index || text::is_blank(state.signed_in_user) ||
        !text::ascii_iequals(state.ownership.user, state.signed_in_user)) {
        return nullptr;
    }
    return state.ownership.index.get();
}

std::string ownership_text(const AppState& state, std::optional<std::int64_t> release,
                           std::optional<std::int64_t> master) {
    const catalogue::OwnershipIndex* index = signed_in_index(state);
    if (!index) {
        return {};
    }
    // When both ids are present, the release's text is used and the master's is not.
    if (release) {
        return catalogue::release_ownership_text(*index, *release, state.localizer);
    }
    if (master) {
        return catalogue::master_ownership_text(*index, *master, state.localizer);
    }
    return {};
}

}  // namespace

OwnershipSnapshot read_ownership(const RequestContext& context) {
    if (text::is_blank(context.user) || !context.catalogue) {
        return {};
    }
    // Without a file nothing was ever kept whole; reading would only make an empty one.
    std::error_code error;
    // If the existence check itself fails, it reports false and the snapshot stays empty.
    if (!std::filesystem::exists(context.catalogue->file(), error)) {
        return {};
    }
    auto index = catalogue::read_ownership_index(*context.catalogue, context.user);
    if (!index) {
        return {};
    }
    // The index is held as a shared pointer to const, so every holder of the snapshot shares one
    // index that none of them can change.
    return OwnershipSnapshot{
        .user = context.user,
        .index = std::make_shared<const catalogue::OwnershipIndex>(std::move(index.value())),
    };
}

std::string owned_line(const SearchResult& item, const AppState& state) {
    std::string line = result_line(item, state.localizer);
    std::optional<std::int64_t> release;
    std::optional<std::int64_t> master;
    // Only releases and masters are looked up; any other type_label gets no ownership text.
    if (is_release(item)) {
        release = item.id;
    } else if (text::ascii_iequals(item.type_label, "master")) {
        master = item.id;
    }
    const std::string owned = ownership_text(state, release, master);
    if (!owned.empty()) {
        // The separator avoids a doubled period: "Title." becomes "Title. " plus the text, and
        // "Title" becomes "Title. " plus the text.
        line += line.ends_with('.') ? " " : ". ";
        line += owned;
    }
    return line;
}

std::string shown_details_text(const AppState& state) {
    std::string details = compose_details_text(state.details.shown, state.localizer);
    const std::string owned =
        ownership_text(state, state.details.shown.release_id, state.details.shown.master_id);
    if (!owned.empty()) {
        // The section break goes in only between two non-empty parts.
        if (!details.empty()) {
            details += kSectionBreak;
        }
        details += owned;
    }
    return details;
}

void reword_hits(App& app, ControlId list, const std::vector<SearchResult>& (*hits)(const AppState&)) {
    std::vector<std::string> lines;
    if (auto state = app.state.read()) {
        for (const SearchResult& hit : hits(*state)) {
            lines.push_back(owned_line(hit, *state));
        }
    }
    // The selection is kept by index, and the lines are rebuilt in the same order as the hits, so
    // the index still points at the same hit.
    const auto selection = app.ui.selection(list);
    app.ui.set_items(list, lines);
    app.ui.set_selection(list, selection);
}

}  // namespace cw
