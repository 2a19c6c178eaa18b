/*
 * Handlers for the Settings page: signing in with a typed or stored token, clearing the token,
 * saving the page's choices and editing keyboard shortcuts, plus the page's routes and
 * description. Sign-in work that may block (token protection and the identity request) runs in the
 * background through run_step, and its second lambda finishes on the window's thread, where
 * finish_sign_in updates the state. Each change is made in the in-memory settings under a write
 * borrow first, then handed to save_settings_members, whose answer updates the window only once
 * the write succeeded. Shortcut editing cycles through refresh_shortcut_list,
 * show_selected_shortcut and edit_selected_shortcut, with app.filling_shortcut keeping the
 * programmatic write of the input from counting as an edit.
 */
#include "app/settings_page.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/activity.hpp"
#include "app/copy_freshness.hpp"
#include "app/details_page.hpp"
#include "app/own_list.hpp"
#include "app/page.hpp"
#include "app/request_context.hpp"
#include "app/reword.hpp"
#include "app/selection.hpp"
#include "app/settings_save.hpp"
#include "app/status.hpp"
#include "app/update_check.hpp"
#include "core/client/collection.hpp"
#include "core/shortcuts/shortcuts.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;

}  // namespace

// The user is copied out under the read borrow and the label is set after it ends; a blank name,
// or a state that cannot be read, shows the not-signed-in text.
void refresh_signed_in_label(App& app) {
    std::string user;
    if (auto state = app.state.read()) {
        user = state->signed_in_user;
    }
    app.ui.set_text(C::signed_in_label, text::is_blank(user) ? ui_text(app, "NotSignedIn")
                                                             : ui_format(app, "SignedInAsTemplate", {user}));
}

// The input is read on the window's thread before the background step, which gets its own copy; if
// begin_activity refuses, nothing is tried.
void validate_token(App& app) {
    const std::string typed = app.ui.text(C::token_input);
    if (!begin_activity(app, ui_text(app, "StatusSigningIn"), Progress::Silent)) {
        return;
    }
    // Carries both background outcomes back: the encrypted form of the typed text and the
    // service's answer, which holds an error until the identity is fetched.
    struct SignIn {
        std::string encrypted_token;
        Result<Identity> identity = Error("not checked");
    };
    run_step(
        app,
        [context = request_context(app), protector = &app.platform.token_protector(),
         typed]() -> Result<SignIn> {
            // The keyring may take a while; the window does not wait for it.
            auto stored = protect_token(*protector, typed);
            // A protection failure ends the step before the service is asked; the step's result
            // then carries that error.
            if (!stored) {
                return stored.error();
            }
            // A blank input is checked as an empty AccessToken; anything else is sent in its
            // trimmed form.
            const AccessToken token = text::is_blank(typed) ? AccessToken() : AccessToken(text::trim(typed));
            return SignIn{.encrypted_token = std::move(stored.value()),
                          .identity = fetch_identity(context.client, token)};
        },
        [typed](App& app, Result<SignIn> signed_in) {
            // This error comes from the background step itself, before any identity was fetched.
            if (!signed_in) {
                show_error(app, signed_in.error());
                return;
            }
            // A failed validation never loses a working token: nothing is stored before the service said yes.
            if (!signed_in->identity) {
                show_error(app, signed_in->identity.error());
                return;
            }
            // The write borrow ends with this block, before finish_sign_in takes its own write
            // borrow; true there adds the encrypted token to the members saved.
            if (auto state = app.state.write()) {
                state->settings_store.settings().encrypted_token = std::move(signed_in->encrypted_token);
                state->session_token = text::trim(typed);
            }
            finish_sign_in(app, signed_in->identity.value(), true);
        });
}

void check_stored_token(App& app) {
    std::string encrypted;
    if (auto state = app.state.read()) {
        encrypted = state->settings_store.settings().encrypted_token;
    }
    // A blank stored token, or an activity that could not begin, just reports ready and no sign-in
    // is tried.
    if (text::is_blank(encrypted) ||
        !begin_activity(app, ui_text(app, "StatusSigningIn"), Progress::Silent)) {
        set_status(app, ui_text(app, "StatusReady"));
        return;
    }
    // token stays empty when decryption fails, and identity is fetched only when it succeeded, so
    // otherwise identity keeps its initial error.
    struct Check {
        std::optional<std::string> token;
        Result<Identity> identity = Error("not checked");
    };
    run_step(
        app,
        [context = request_context(app), protector = &app.platform.token_protector(), encrypted] {
            Check check;
            check.token = unprotect_token(*protector, encrypted);
            if (check.token) {
                check.identity = fetch_identity(context.client, check.token);
            }
            return check;
        },
        [](App& app, Check check) {
            if (!check.token) {
                // A token that cannot be read counts as none.
                refresh_signed_in_label(app);
                set_status(app, ui_text(app, "StatusReady"));
                return;
            }
            // The session token and the input are set before the identity is looked at, so a token
            // the service rejects still stays in use and visible in the input.
            if (auto state = app.state.write()) {
                state->session_token = check.token;
            }
            app.ui.set_text(C::token_input, *check.token);
            if (!check.identity) {
                show_error(app, check.identity.error());
                return;
            }
            // false: the token came from disk, so only the username and list users are saved.
            finish_sign_in(app, check.identity.value(), false);
        });
}

void finish_sign_in(App& app, const Identity& identity, bool new_token) {
    const std::string& username = identity.username;
    // known_username is always saved; further members are added only for the fields this call
    // changes.
    SettingsMembers changed{SettingsMember::known_username};
    if (auto state = app.state.write()) {
        AppSettings& settings = state->settings_store.settings();
        state->signed_in_user = username;
        settings.known_username = username;
        if (new_token) {
            changed.add(SettingsMember::encrypted_token);
        }
        // Each own list shows the new user's list unless another user's was chosen.
        for (const PageDescription* page : pages()) {
            // browse_user is a member pointer into AppSettings and browse_user_member names the
            // same field for the writer, so each one changed here is also added to the members
            // saved.
            if (const OwnList* list = page->own_list;
                list && text::is_blank(settings.*(list->settings.browse_user))) {
                settings.*(list->settings.browse_user) = username;
                changed.add(list->settings.browse_user_member);
            }
        }
    }
    // The identity is captured by value because the answer runs later on the window's thread,
    // after this call has returned.
    save_settings_members(app, changed, [identity](App& app, const Result<void>& saved) {
        if (!saved) {
            show_save_error(app, saved.error());
            return;
        }
        for (const PageDescription* page : pages()) {
            // Only blank user inputs are filled, so a user already typed on a page is kept.
            if (page->own_list && text::is_blank(app.ui.text(page->own_list->user_input))) {
                app.ui.set_text(page->own_list->user_input, identity.username);
            }
        }
        refresh_signed_in_label(app);
        reword_owned_lines(app);
        set_status(app, ui_format(app, "SignedInAsTemplate", {identity.display_name}));
    });
    // The user's lists that the copy last read whole long ago are read again, beside whatever comes next.
    check_old_copies(app);
}

void clear_token(App& app) {
    std::string token_before;
    std::string user_before;
    // The old token and username are copied before clearing, so a failed write can put them back.
    if (auto state = app.state.write()) {
        AppSettings& settings = state->settings_store.settings();
        token_before = settings.encrypted_token;
        user_before = settings.known_username;
        // Emptying the field in memory cannot fail; writing it can.
        (void)state->settings_store.set_token(std::nullopt);
        settings.known_username.clear();
    }
    save_settings_members(
        app, {SettingsMember::encrypted_token, SettingsMember::known_username},
        [token_before, user_before](App& app, const Result<void>& saved) {
            // Only a successful write ends the session; until then signed_in_user and
            // session_token stay as they were.
            if (auto state = app.state.write()) {
                AppSettings& settings = state->settings_store.settings();
                if (saved) {
                    state->signed_in_user.clear();
                    state->session_token.reset();
                } else if (settings.encrypted_token.empty() && settings.known_username.empty()) {
                    // The token is still on disk, so it stays in use (unless a sign-in came in between).
                    settings.encrypted_token = token_before;
                    settings.known_username = user_before;
                }
            }
            if (!saved) {
                show_save_error(app, saved.error());
                return;
            }
            // The input, label and owned lines change only after the write succeeded.
            app.ui.set_text(C::token_input, "");
            refresh_signed_in_label(app);
            reword_owned_lines(app);
            set_status(app, ui_text(app, "StatusTokenCleared"));
        });
}

// Every control is read before the write borrow is taken; if the shortcuts fail validation, no
// setting changes in memory and the error message becomes the status.
void save_settings(App& app) {
    std::optional<std::string> problem;
    const std::string language{language_code_at(app.ui.selection(C::language_combo))};
    const std::string manifest_url = app.ui.text(C::update_manifest_input);
    // "On" is the first item; no selection keeps the default.
    const bool keep_copy_fresh = app.ui.selection(C::keep_copy_fresh_combo).value_or(0) == 0;
    const bool ask_before_removing = app.ui.selection(C::ask_before_removing_combo).value_or(0) == 0;
    // The user typed on each own list's page becomes the one whose list it shows at the next start.
    std::vector<std::pair<const OwnList*, std::string>> list_users;
    for (const PageDescription* page : pages()) {
        if (const OwnList* list = page->own_list) {
            list_users.emplace_back(list, text::trim(app.ui.text(list->user_input)));
        }
    }
    // These five members are saved each time, along with each own list's browse user added below.
    SettingsMembers changed{SettingsMember::language_code, SettingsMember::update_manifest_url,
                            SettingsMember::keyboard_shortcuts, SettingsMember::keep_copy_fresh,
                            SettingsMember::ask_before_removing};
    if (auto state = app.state.write()) {
        AppSettings& settings = state->settings_store.settings();
        // The shortcuts as typed (see edit_selected_shortcut) are checked against the page count,
        // and on success their canonical form replaces them.
        auto canonical = validate_shortcuts(settings.keyboard_shortcuts, state->localizer, pages().size());
        if (!canonical) {
            // The message is copied out so the status is set after the write borrow ends.
            problem = canonical.error().message();
        } else {
            settings.language_code = language;
            settings.update_manifest_url = manifest_url;
            settings.keep_copy_fresh = keep_copy_fresh;
            settings.ask_before_removing = ask_before_removing;
            settings.keyboard_shortcuts = std::move(canonical.value());
            for (const auto& [list, user] : list_users) {
                settings.*(list->settings.browse_user) = user;
                changed.add(list->settings.browse_user_member);
            }
        }
    }
    // A shortcut problem stops here, before anything reaches the writer.
    if (problem) {
        set_status(app, *problem);
        return;
    }
    // language is captured by value for the answer, which runs after this call has returned.
    save_settings_members(app, changed, [language](App& app, const Result<void>& saved) {
        if (!saved) {
            show_save_error(app, saved.error());
            return;
        }
        // The window speaks the new language only once it is on disk.
        if (auto state = app.state.write()) {
            state->localizer.set_language(language);
        }
        apply_texts(app);
        set_status(app, ui_text(app, "StatusSettingsSaved"));
    });
}

// Builds one line per shortcut action, as "label | gesture", with "-" when the action has no entry
// or a blank one, then restores the earlier selection.
void refresh_shortcut_list(App& app) {
    const auto remembered = app.ui.selection(C::shortcuts_list);
    std::vector<std::string> lines;
    lines.reserve(kShortcutActions.size());
    {
        auto state = app.state.read();
        // A state that cannot be read leaves the list as it was.
        if (!state) {
            return;
        }
        const auto& shortcuts = state->settings_store.settings().keyboard_shortcuts;
        for (const auto& action : kShortcutActions) {
            auto stored = shortcuts.find(std::string(action.id));
            const bool bound = stored != shortcuts.end() && !text::is_blank(stored->second);
            lines.push_back(state->localizer.text(action.label_key) + " | " + (bound ? stored->second : "-"));
        }
    }
    app.ui.set_items(C::shortcuts_list, lines);
    // A remembered index past the end is clamped to the last action, e.g. 12 with 10 actions
    // selects 9; no earlier selection selects the first.
    app.ui.set_selection(C::shortcuts_list,
                         remembered ? std::min(*remembered, kShortcutActions.size() - 1) : 0);
    // Refills the label and the input for the selection just set.
    show_selected_shortcut(app);
}

void show_selected_shortcut(App& app) {
    const auto index = valid_selection(app, C::shortcuts_list, kShortcutActions.size());
    std::string label;
    std::string gesture;
    // Without a valid selection both the label and the input are emptied.
    if (index) {
        const auto& action = kShortcutActions[*index];
        label = ui_text(app, action.label_key);
        if (auto state = app.state.read()) {
            const auto& shortcuts = state->settings_store.settings().keyboard_shortcuts;
            if (auto stored = shortcuts.find(std::string(action.id)); stored != shortcuts.end()) {
                gesture = stored->second;
            }
        }
    }
    app.ui.set_text(C::shortcut_action_label, label);
    // Writing the input raises its change event at once; the flag keeps that from counting as an edit.
    app.filling_shortcut = true;
    app.ui.set_text(C::shortcut_input, gesture);
    app.filling_shortcut = false;
}

void edit_selected_shortcut(App& app) {
    // Skips the change event raised while show_selected_shortcut writes the input.
    if (app.filling_shortcut) {
        return;
    }
    const auto index = valid_selection(app, C::shortcuts_list, kShortcutActions.size());
    if (!index) {
        return;
    }
    const std::string typed = app.ui.text(C::shortcut_input);
    if (auto state = app.state.write()) {
        auto& shortcuts = state->settings_store.settings().keyboard_shortcuts;
        const std::string id(kShortcutActions[*index].id);
        // Kept as typed: only saving the page checks and canonicalizes the shortcuts.
        if (text::is_blank(typed)) {
            // A blank input removes the action's entry instead of storing whitespace.
            shortcuts.erase(id);
        } else {
            shortcuts[id] = typed;
        }
    }
    // Rebuilding the list calls show_selected_shortcut, which writes the input back under the
    // flag, so this handler is not entered again.
    refresh_shortcut_list(app);
}

namespace {

using E = EventKind;

// At start: the manifest address the settings keep.
void start_settings_page(App& app) {
    std::string manifest_url;
    if (auto state = app.state.read()) {
        manifest_url = state->settings_store.settings().update_manifest_url;
    }
    // The input is filled once here; reword_settings_page does not touch it.
    app.ui.set_text(C::update_manifest_input, manifest_url);
}

void reword_settings_page(App& app) {
    // The token help names the protection of the platform the program runs on.
    app.ui.set_text(C::token_help_label,
                    ui_text(app, token_help_key(app.platform.token_protector().protection())));
    std::vector<std::string> languages;
    for (const SupportedLanguage& language : kSupportedLanguages) {
        languages.emplace_back(language.display_name);
    }
    std::string active_language;
    // These defaults match the "On" that save_settings assumes when a combo has no selection.
    bool keep_copy_fresh = true;
    bool ask_before_removing = true;
    if (auto state = app.state.read()) {
        active_language = state->localizer.language_code();
        keep_copy_fresh = state->settings_store.settings().keep_copy_fresh;
        ask_before_removing = state->settings_store.settings().ask_before_removing;
    }
    app.ui.set_items(C::language_combo, languages);
    app.ui.set_selection(C::language_combo, language_index(active_language));
    // "On" first, then "Off".
    for (const auto& [combo, on] : {std::pair{C::keep_copy_fresh_combo, keep_copy_fresh},
                                    std::pair{C::ask_before_removing_combo, ask_before_removing}}) {
        app.ui.set_items(combo, {ui_text(app, "SettingOn"), ui_text(app, "SettingOff")});
        // Index 0 is "On" and 1 is "Off", the order save_settings reads back by comparing with 0.
        app.ui.set_selection(combo, on ? 0 : 1);
    }
    refresh_signed_in_label(app);
    refresh_shortcut_list(app);
}

// Once the window is ready: says that unreadable settings were put aside, else signs in with the stored
// token.
void settings_started(App& app) {
    std::optional<std::filesystem::path> kept_settings;
    if (auto state = app.state.read()) {
        kept_settings = state->settings_store.unreadable_file_kept_as();
    }
    if (kept_settings) {
        // Defaults are in use, so there is no token to check.
        const auto name = kept_settings->u8string();
        set_status(app,
                   ui_format(app, "SettingsUnreadableTemplate", {std::string(name.begin(), name.end())}));
        return;
    }
    // The search input is usable at once; the outcome of the check is said when it arrives.
    check_stored_token(app);
}

// The shortcut list and input routes form a loop: selecting shows the stored gesture, and typing
// stores it and rebuilds the list.
constexpr std::array kRoutes{
    Route{E::button_click, C::sign_in_button, validate_token, Starts::Activity},
    Route{E::button_click, C::clear_token_button, clear_token, Starts::Activity},
    Route{E::button_click, C::check_updates_button, check_for_updates, Starts::Activity},
    Route{E::button_click, C::open_download_button, open_update_download},
    Route{E::button_click, C::save_settings_button, save_settings},
    Route{E::list_selection, C::shortcuts_list, show_selected_shortcut},
    Route{E::input_text_change, C::shortcut_input, edit_selected_shortcut},
};

// Enter in the token input and in the manifest input runs the same handlers as the sign-in and
// update-check buttons.
constexpr std::array kEnterRoutes{
    Route{E::key_down, C::token_input, validate_token, Starts::Activity},
    Route{E::key_down, C::update_manifest_input, check_for_updates, Starts::Activity},
};

}  // namespace

// Nothing here is a link or can be opened; the add actions act on the release shown on the Details page.
constexpr PageDescription kSettingsPage{
    .tab = C::settings_tab,
    .routes = kRoutes,
    .enter_routes = kEnterRoutes,
    .menus = {},
    .selected_release = shown_release,
    .start = start_settings_page,
    .reword = reword_settings_page,
    .started = settings_started,
};

}  // namespace cw
