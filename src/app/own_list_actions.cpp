/*
 * Carries out the actions a page takes on its own list: finding whose list is shown, refreshing
 * it, reading and showing a reloaded list, and sending a change or an addition for the selected
 * entry. A change or addition is prepared on the window's thread and sent on the worker through
 * run_step. On success it ends in list.reload, whose read and outcome pass through read_list,
 * show_reloaded or say_reload_failed. The owner that show_reloaded writes into the list's state
 * slice is what change_selected_entry and is_own compare with the signed-in user.
 */
#include "app/own_list_actions.hpp"

#include <utility>

#include "app/activity.hpp"
#include "app/copy_freshness.hpp"
#include "app/details_page.hpp"
#include "app/reload.hpp"
#include "app/settings_save.hpp"
#include "app/shared_actions.hpp"
#include "app/signed_in.hpp"
#include "app/status.hpp"
#include "app/whole_list.hpp"
#include "core/text/text.hpp"

namespace cw {

using catalogue::CatalogueItem;

std::string list_owner(App& app, const OwnList& list) {
    auto state = app.state.read();
    // Without readable state the owner is empty, so is_own and change_selected_entry treat the
    // list as not the signed-in user's.
    return state ? list.slice.read(*state).owner : std::string();
}

bool is_own(App& app, const OwnList& list) {
    return is_signed_in_user(app, list_owner(app, list));
}

void refresh_list(App& app, const OwnList& list) {
    // The typed name is trimmed so that surrounding spaces are not sent as part of it; a blank
    // name stops before any activity begins.
    const std::string user = text::trim(app.ui.text(list.user_input));
    if (text::is_blank(user)) {
        set_status(app, ui_text(app, list.texts.user_missing));
        return;
    }
    // begin_activity refuses while another activity runs, and then nothing is reloaded; the two
    // empty arguments mean no place to keep and no change made, so show_reloaded treats this as a
    // plain refresh.
    if (begin_activity(app, ui_text(app, "StatusLoading"), Progress::Silent)) {
        list.reload(app, user, std::nullopt, std::nullopt);
    }
}

Result<ListRead> read_list(const RequestContext& context, const OwnList& list, const catalogue::ListKey& key,
                           std::int64_t pages) {
    // A list kept whole in the local copy is brought up to date instead of read again page by page.
    if (auto copy = refreshed_copy(context.catalogue, context.client, context.token, list, key)) {
        // Entries from the copy get a pagination covering all of them, and copy_seconds carries
        // when the copy was last read whole.
        const Pagination whole = whole_list_pagination(copy->items.size());
        return ListRead{.entries = {.items = std::move(copy->items), .pagination = whole},
                        .copy_seconds = copy->saved_seconds};
    }
    // Otherwise pages are read in the service's order; with pages = 3 and a list that ends after
    // page 2, only two pages are read, and a failure on any page fails the whole read.
    auto read = fetch_first_pages<CatalogueItem>(pages, [&](std::int64_t page) {
        return list.read_page(context.client, key, page, catalogue::PageOrder::Service, context.token);
    });
    if (!read) {
        return read.error();
    }
    // copy_seconds stays empty, so show_reloaded neither adds an age nor starts a background
    // check.
    return ListRead{.entries = std::move(read.value())};
}

void show_reloaded(App& app, const OwnList& list, const std::string& owner, std::int64_t folder,
                   ListRead read, const std::optional<ListPlace>& place, std::optional<ChangeKind> change) {
    Paged<CatalogueItem>& entries = read.entries;
    // The count is taken here because the items are moved into show_records below, and the status
    // still needs it afterwards.
    const std::size_t count = entries.items.size();
    if (auto state = app.state.write()) {
        OwnListState& slice = list.slice.write(*state);
        slice.pagination = entries.pagination;
        slice.owner = owner;
        slice.folder = folder;
        // browse_user is a member pointer, so each list remembers its own last shown user in the
        // settings; it is saved further down.
        state->settings_store.settings().*(list.settings.browse_user) = owner;
    }
    show_records(app, list, std::move(entries.items), ShowMode::Replace, place);
    std::string status = list_loaded_status(app, list, count, entries.pagination);
    if (read.copy_seconds) {
        // copy_age_text may be empty, and then nothing is appended to the status.
        if (std::string age = copy_age_text(app, *read.copy_seconds); !age.empty()) {
            status += " " + age;
        }
    }
    set_status(app, status);
    // The list is shown even when its user cannot be remembered; the failure is said after it.
    save_settings_members(app, {list.settings.browse_user_member});
    // The background check runs only for a list that came from the copy and only when no change
    // led to this reload.
    if (read.copy_seconds && !change) {
        check_copy_in_background(app, list,
                                 catalogue::ListKey{.user = owner, .kind = list.kind, .folder_id = folder});
    }
}

void say_reload_failed(App& app, std::optional<ChangeKind> change, const Error& error) {
    // After a plain refresh the error is shown as it is; after a change the status says that the
    // change stands and adds the error's text.
    if (!change) {
        show_error(app, error);
        return;
    }
    // The change was made: it is not to be repeated.
    set_status(app, ui_format(app,
                              *change == ChangeKind::Removed ? "StatusRemovedButNotReloadedTemplate"
                                                             : "StatusSavedButNotReloadedTemplate",
                              {error_text(app, error)}));
}

namespace {

// The service answered that it did not make the change; a server failure (5xx) may have made it all the same.
bool was_refused(const Error& error) {
    // A status from 400 to 499 counts as refused, so a 404 clears the unsure mark, while a 503 or
    // an error without any HTTP status leaves it in place.
    const Error* status = error.find(ErrorKind::HttpStatus);
    return status != nullptr && status->status() >= 400 && status->status() < 500;
}

std::string_view change_text_key(ChangeKind change) {
    return change == ChangeKind::Removed ? "StatusRemoved" : "StatusSaved";
}

// A removal cannot be undone here, and one slip of a key would send it: the user is asked, with the focus on
// No, unless the settings say not to.
bool removal_wanted(App& app, const OwnList& list, const CatalogueItem& entry) {
    // Defaults to asking, so the question is still put when the state cannot be read.
    bool ask = true;
    if (auto state = app.state.read()) {
        ask = state->settings_store.settings().ask_before_removing;
    }
    if (!ask) {
        return true;
    }
    const std::string question =
        ui_format(app, list.texts.remove_question, {entry.artist + " - " + entry.title});
    // Only an explicit Yes goes on; No or closing the box cancels the removal.
    return app.ui.message_box(ui_text(app, "RemoveQuestionTitle"), question,
                              MessageBoxButtons::yes_no_default_no) == MessageBoxAnswer::yes;
}

}  // namespace

void change_selected_entry(App& app, const OwnList& list, ChangeKind change, ChangePreparer prepare) {
    const std::string owner = list_owner(app, list);
    const std::string user = signed_in_user(app);
    // The names are compared ignoring ASCII case, so a list owned by "Ann" can be changed while
    // "ann" is signed in.
    if (text::is_blank(user) || !text::ascii_iequals(user, owner)) {
        set_status(app, ui_text(app, "NotSignedIn"));
        return;
    }
    // The place is taken before the change so that the reload can select the same entry again, or
    // the line that took its place.
    const std::optional<ListPlace> place = place_in_list(app, list);
    const std::optional<CatalogueItem> entry = selected_record(app, list);
    if (!place || !entry) {
        return;
    }
    if (change == ChangeKind::Removed && !removal_wanted(app, list, *entry)) {
        return;
    }
    // A preparer that returns none ends the action quietly, before any activity begins.
    std::optional<EntryChange> prepared = prepare(app, *entry, user);
    if (!prepared) {
        return;
    }
    // The activity begins only once there is something to send.
    if (!begin_activity(app, ui_text(app, "StatusSendingChange"), Progress::Silent)) {
        return;
    }
    const catalogue::UnsureEntry unsure{
        .key = place->id, .release_id = entry->release_id, .added_seconds = entry->added_seconds};
    run_step(
        app,
        [context = request_context(app), prepared = std::move(*prepared), user, kind = list.kind, unsure] {
            // Marked before it goes out, so that a change without an answer (a cancel, a lost connection, a
            // crash) has its entry read again at the next refresh instead of the copy keeping a guess.
            if (context.catalogue) {
                (void)context.catalogue->mark_unsure(user, kind, unsure);
            }
            note_change_sent();
            auto sent = prepared.send(context);
            if (sent) {
                // The local copy is edited only after the service has taken the change.
                update_copy(context.catalogue, user, kind, unsure.key, prepared.edit);
            }
            // Short-circuiting means sent.error() is read only when the send failed; the mark is
            // cleared on success or on a refusal, and any other failure keeps it so that the entry
            // is read again.
            if (context.catalogue && (sent || was_refused(sent.error()))) {
                (void)context.catalogue->clear_unsure(user, kind, unsure.key);
            }
            return sent;
        },
        [&list, place = *place, owner, change](App& app, Result<void> changed) {
            // A failed change leaves the list as shown and reloads nothing.
            if (!changed) {
                show_error(app, changed.error());
                return;
            }
            set_status(app, ui_text(app, change_text_key(change)));
            // The owner and place captured before sending are used, and passing the change kind
            // keeps show_reloaded from starting a background check.
            list.reload(app, owner, place, change);
        });
}

void add_selected_release(App& app, const OwnList& list,
                          AddJob (*prepare)(App&, const std::string& user, std::int64_t release)) {
    // A selected release is required before the sign-in is checked.
    const auto release_id = selected_release_id(app);
    if (!release_id) {
        set_status(app, ui_text(app, "NoReleaseSelectedMessage"));
        return;
    }
    const std::string user = signed_in_user(app);
    // Any signed-in user may add, whichever user's list is shown at the time.
    if (text::is_blank(user)) {
        set_status(app, ui_text(app, "NotSignedIn"));
        return;
    }
    AddJob job = prepare(app, user, *release_id);
    if (!begin_activity(app, ui_text(app, "StatusSendingChange"), Progress::Silent)) {
        return;
    }
    run_step(
        app,
        [context = request_context(app), job = std::move(job)] {
            note_change_sent();
            return job(context);
        },
        [&list, user](App& app, Result<void> added) {
            if (!added) {
                show_error(app, added.error());
                return;
            }
            // The user input is set to the signed-in user, so the list reloaded is the one the
            // release went into; with no place, the first line is selected.
            app.ui.set_text(list.user_input, user);
            set_status(app, ui_text(app, "StatusSaved"));
            list.reload(app, user, std::nullopt, ChangeKind::Saved);
        });
}

void open_selected_entry(App& app, const OwnList& list) {
    if (const auto entry = selected_record(app, list)) {
        open_release(app, entry->release_id, entry->title);
    }
}

}  // namespace cw
