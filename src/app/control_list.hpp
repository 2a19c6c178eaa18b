#pragma once

// Every window, page, control, popup menu and menu item of the main window, written once: in creation order,
// which is also the keyboard focus order inside each page. Each entry is
//
//     X(id, row, text_key)
//
// `id` names the ControlId enumerator and is the control's name ("search_query_input"); `row` is the
// window-table row without its id (its helpers, and the page aliases S, D, COL, W and SET, live in
// window_table.cpp, the only place the rows are expanded); `text_key` is the catalog key of the text the
// control shows in the active language, or "" when the program sets its text itself.
//
// The ControlId enum, control_name(), the window table and the texts apply_texts sets all derive from it.

// clang-format off
#define CRATEWISE_CONTROLS(X) \
    X(main_window, window({80, 60, 1460, 1010}, "Cratewise Client"), "AppTitle") \
    X(tabs, tabs(C::main_window, {10, 10, 1420, 930}), "") \
    X(status_label, status_bar(C::main_window, "Ready"), "") \
    X(history_menu, menu(), "") \
    X(results_menu, menu(), "") \
    X(related_menu, menu(), "") \
    X(collection_menu, menu(), "") \
    X(wantlist_menu, menu(), "") \
    X(search_tab, page("Search"), "SearchTab") \
    X(details_tab, page("Details"), "DetailsTab") \
    X(collection_tab, page("Collection"), "CollectionTab") \
    X(wantlist_tab, page("Wantlist"), "WantlistTab") \
    X(settings_tab, page("Settings"), "SettingsTab") \
    X(sort_newest_item, radio(C::history_menu, "Newest first"), "SearchHistoryNewestSort") \
    X(sort_oldest_item, radio(C::history_menu, "Oldest first"), "SearchHistoryOldestSort") \
    X(sort_az_item, radio(C::history_menu, "A to Z"), "SearchHistoryAzSort") \
    X(sort_za_item, radio(C::history_menu, "Z to A"), "SearchHistoryZaSort") \
    X(clear_history_item, after_separator(item(C::history_menu, "Clear history")), "SearchHistoryClearMenu") \
    X(results_open_details_item, item(C::results_menu, "Open details"), "OpenDetailsButton") \
    X(results_add_to_collection_item, after_separator(item(C::results_menu, "Add collection")), "AddToCollectionButton") \
    X(results_add_to_wantlist_item, item(C::results_menu, "Add wantlist"), "AddToWantlistButton") \
    X(results_copy_link_item, after_separator(item(C::results_menu, "Copy link")), "CopyLinkButton") \
    X(results_open_in_browser_item, item(C::results_menu, "Open in browser"), "OpenInBrowserButton") \
    X(results_load_more_item, after_separator(item(C::results_menu, "Load more")), "LoadMoreMenu") \
    X(related_open_details_item, item(C::related_menu, "Open details"), "OpenDetailsButton") \
    X(related_add_to_collection_item, after_separator(item(C::related_menu, "Add collection")), "AddToCollectionButton") \
    X(related_add_to_wantlist_item, item(C::related_menu, "Add wantlist"), "AddToWantlistButton") \
    X(related_copy_link_item, after_separator(item(C::related_menu, "Copy link")), "CopyLinkButton") \
    X(related_open_in_browser_item, item(C::related_menu, "Open in browser"), "OpenInBrowserButton") \
    X(related_load_more_item, after_separator(item(C::related_menu, "Load more")), "LoadMoreMenu") \
    X(collection_open_details_item, item(C::collection_menu, "Open details"), "OpenDetailsButton") \
    X(collection_remove_item, item(C::collection_menu, "Remove"), "RemoveFromCollectionButton") \
    X(collection_load_more_item, after_separator(item(C::collection_menu, "Load more")), "LoadMoreMenu") \
    X(collection_load_all_item, item(C::collection_menu, "Load all"), "LoadAllMenu") \
    X(collection_export_item, after_separator(item(C::collection_menu, "Export collection...")), "ExportCollectionMenu") \
    X(collection_sort_menu, after_separator(submenu(C::collection_menu, "Sort by")), "SortByMenu") \
    X(collection_sort_artist_item, radio(C::collection_sort_menu, "Artist"), "SortByArtistMenu") \
    X(collection_sort_title_item, radio(C::collection_sort_menu, "Title"), "SortByTitleMenu") \
    X(collection_sort_year_item, radio(C::collection_sort_menu, "Year"), "SortByYearMenu") \
    X(collection_sort_date_added_item, radio(C::collection_sort_menu, "Date added"), "SortByDateAddedMenu") \
    X(collection_sort_rating_item, radio(C::collection_sort_menu, "Rating"), "SortByRatingMenu") \
    X(collection_sort_service_item, radio(C::collection_sort_menu, "Discogs order"), "SortServiceOrderMenu") \
    X(collection_sort_ascending_item, after_separator(radio(C::collection_sort_menu, "Ascending")), "SortAscendingMenu") \
    X(collection_sort_descending_item, radio(C::collection_sort_menu, "Descending"), "SortDescendingMenu") \
    X(wantlist_open_details_item, item(C::wantlist_menu, "Open details"), "OpenDetailsButton") \
    X(wantlist_save_item, item(C::wantlist_menu, "Save wantlist"), "SaveWantlistButton") \
    X(wantlist_remove_item, item(C::wantlist_menu, "Remove"), "RemoveWantlistButton") \
    X(wantlist_load_more_item, after_separator(item(C::wantlist_menu, "Load more")), "LoadMoreMenu") \
    X(wantlist_load_all_item, item(C::wantlist_menu, "Load all"), "LoadAllMenu") \
    X(wantlist_export_item, after_separator(item(C::wantlist_menu, "Export wantlist...")), "ExportWantlistMenu") \
    X(wantlist_sort_menu, after_separator(submenu(C::wantlist_menu, "Sort by")), "SortByMenu") \
    X(wantlist_sort_artist_item, radio(C::wantlist_sort_menu, "Artist"), "SortByArtistMenu") \
    X(wantlist_sort_title_item, radio(C::wantlist_sort_menu, "Title"), "SortByTitleMenu") \
    X(wantlist_sort_year_item, radio(C::wantlist_sort_menu, "Year"), "SortByYearMenu") \
    X(wantlist_sort_date_added_item, radio(C::wantlist_sort_menu, "Date added"), "SortByDateAddedMenu") \
    X(wantlist_sort_rating_item, radio(C::wantlist_sort_menu, "Rating"), "SortByRatingMenu") \
    X(wantlist_sort_service_item, radio(C::wantlist_sort_menu, "Discogs order"), "SortServiceOrderMenu") \
    X(wantlist_sort_ascending_item, after_separator(radio(C::wantlist_sort_menu, "Ascending")), "SortAscendingMenu") \
    X(wantlist_sort_descending_item, radio(C::wantlist_sort_menu, "Descending"), "SortDescendingMenu") \
    /* Search page. */ \
    X(search_label, label(S, {12, 10, 120, 20}, "Search"), "SearchLabel") \
    X(search_query_input, input(S, {12, 34, 420, 24}, false, true), "") \
    X(search_mode_label, label(S, {450, 10, 120, 20}, "Mode"), "SearchModeLabel") \
    X(search_mode_combo, drop_down(S, {450, 34, 180, 220}, "All"), "") \
    X(search_button, button(S, {650, 28, 120, 36}, "Search"), "SearchButton") \
    /* Shown under the history box, but made before its label: */ \
    /* the hint describes the box, the label names it. */ \
    X(search_history_hint_label, label(S, {12, 126, 420, 40}), "SearchHistoryHintText") \
    X(search_history_label, label(S, {12, 70, 240, 20}, "Search history"), "SearchHistoryLabel") \
    X(search_history_combo, drop_down(S, {12, 94, 420, 200}), "") \
    X(link_label, label(S, {450, 70, 180, 20}, "Discogs link"), "LoadLinkLabel") \
    X(link_input, input(S, {450, 94, 560, 24}), "") \
    X(open_link_button, button(S, {1024, 90, 120, 30}, "Open link"), "LoadLinkButton") \
    X(open_in_browser_button, button(S, {1156, 90, 120, 30}, "Browser"), "OpenInBrowserButton") \
    X(results_label, label(S, {12, 308, 160, 20}, "Results"), "ResultsLabel") \
    X(results_list, list(S, {12, 332, 620, 540}), "") \
    X(selection_summary_label, label(S, {650, 132, 220, 20}, "Selection summary"), "SelectionSummaryLabel") \
    X(selection_summary_box, text_box(S, {650, 156, 740, 430}, kReadOnly, kNoWrap), "") \
    X(search_open_details_button, button(S, {650, 602, 140, 30}, "Open details"), "OpenDetailsButton") \
    X(search_add_to_collection_button, button(S, {802, 602, 160, 30}, "Add collection"), "AddToCollectionButton") \
    X(search_add_to_wantlist_button, button(S, {974, 602, 150, 30}, "Add wantlist"), "AddToWantlistButton") \
    X(search_copy_link_button, button(S, {1136, 602, 120, 30}, "Copy link"), "CopyLinkButton") \
    /* Details page. */ \
    X(details_title_label, label(D, {12, 10, 1360, 22}, "No selection"), "") \
    X(details_kind_label, label(D, {12, 36, 600, 20}), "") \
    X(refresh_stats_button, button(D, {12, 64, 160, 30}, "Refresh stats"), "RefreshStatsButton") \
    X(details_add_to_collection_button, button(D, {184, 64, 160, 30}, "Add collection"), "AddToCollectionButton") \
    X(details_add_to_wantlist_button, button(D, {356, 64, 150, 30}, "Add wantlist"), "AddToWantlistButton") \
    X(details_copy_link_button, button(D, {518, 64, 120, 30}, "Copy link"), "CopyLinkButton") \
    X(details_text_box, text_box(D, {12, 110, 780, 740}, kReadOnly, kNoWrap), "") \
    X(related_label, label(D, {810, 110, 220, 20}, "Related items"), "DetailsRelatedLabel") \
    X(related_list, list(D, {810, 134, 580, 280}), "") \
    X(raw_json_label, label(D, {810, 430, 220, 20}, "Raw JSON"), "DetailsRawJsonLabel") \
    X(raw_json_box, text_box(D, {810, 454, 580, 396}, kReadOnly, kNoWrap), "") \
    /* Collection page. */ \
    X(collection_user_label, label(kCol, {12, 10, 240, 20}, "Collection user"), "CollectionUserLabel") \
    X(collection_user_input, input(kCol, {12, 34, 360, 24}), "") \
    X(refresh_collection_button, button(kCol, {384, 30, 170, 30}, "Refresh collection"), "RefreshCollectionButton") \
    X(folder_label, label(kCol, {570, 10, 140, 20}, "Folder"), "FolderLabel") \
    X(folder_combo, drop_down(kCol, {570, 34, 300, 220}), "") \
    X(collection_stats_label, label(kCol, {888, 10, 180, 20}, "Stats"), "DetailsStatsLabel") \
    X(collection_stats_box, text_box(kCol, {888, 34, 360, 74}, kReadOnly, kWrap), "") \
    X(collection_filter_label, label(kCol, {12, 116, 180, 20}, "Filter"), "FilterLabel") \
    X(collection_filter_input, input(kCol, {12, 140, 650, 24}), "") \
    X(collection_items_label, label(kCol, {12, 172, 180, 20}, "Collection items"), "CollectionItemsLabel") \
    X(collection_items_list, list(kCol, {12, 196, 650, 646}), "") \
    X(collection_open_details_button, button(kCol, {12, 852, 160, 30}, "Open details"), "OpenDetailsButton") \
    X(remove_from_collection_button, button(kCol, {184, 852, 180, 30}, "Remove collection"), "RemoveFromCollectionButton") \
    X(collection_editor_label, label(kCol, {680, 116, 220, 20}, "Collection editor"), "CollectionEditorLabel") \
    X(collection_editor_box, text_box(kCol, {680, 140, 710, 200}, kReadOnly, kNoWrap), "") \
    X(collection_field_label, label(kCol, {680, 356, 220, 20}, "Collection field"), "CollectionFieldLabel") \
    X(collection_field_combo, drop_down(kCol, {680, 380, 340, 220}), "") \
    X(field_value_label, label(kCol, {1036, 356, 220, 20}, "Field value"), "FieldValueLabel") \
    X(field_value_box, text_box(kCol, {1036, 380, 354, 88}, kEditable, kWrap), "") \
    X(save_field_button, button(kCol, {1036, 476, 160, 30}, "Save field"), "SaveFieldButton") \
    X(collection_rating_label, label(kCol, {680, 516, 120, 20}, "Rating"), "RatingLabel") \
    X(collection_rating_combo, drop_down(kCol, {680, 540, 140, 160}, "0"), "") \
    X(move_to_folder_label, label(kCol, {836, 516, 220, 20}, "Move to folder"), "MoveToFolderLabel") \
    X(move_to_folder_combo, drop_down(kCol, {836, 540, 300, 220}), "") \
    X(save_rating_button, button(kCol, {1150, 536, 240, 30}, "Save rating or move"), "SaveRatingButton") \
    /* Wantlist page. */ \
    X(wantlist_user_label, label(W, {12, 10, 240, 20}, "Wantlist user"), "WantlistUserLabel") \
    X(wantlist_user_input, input(W, {12, 34, 360, 24}), "") \
    X(refresh_wantlist_button, button(W, {384, 30, 170, 30}, "Refresh wantlist"), "RefreshWantlistButton") \
    X(wantlist_filter_label, label(W, {12, 70, 180, 20}, "Filter"), "FilterLabel") \
    X(wantlist_filter_input, input(W, {12, 94, 650, 24}), "") \
    X(wantlist_items_label, label(W, {12, 126, 180, 20}, "Wantlist items"), "WantlistItemsLabel") \
    X(wantlist_items_list, list(W, {12, 150, 650, 692}), "") \
    X(wantlist_open_details_button, button(W, {12, 852, 160, 30}, "Open details"), "OpenDetailsButton") \
    X(save_wantlist_button, button(W, {184, 852, 160, 30}, "Save wantlist"), "SaveWantlistButton") \
    X(remove_wantlist_button, button(W, {356, 852, 180, 30}, "Remove wantlist"), "RemoveWantlistButton") \
    X(wantlist_editor_label, label(W, {680, 70, 220, 20}, "Wantlist editor"), "WantlistEditorLabel") \
    X(wantlist_editor_box, text_box(W, {680, 94, 710, 220}, kReadOnly, kNoWrap), "") \
    X(wantlist_notes_label, label(W, {680, 330, 220, 20}, "Wantlist notes"), "WantlistNotesLabel") \
    X(wantlist_notes_box, text_box(W, {680, 354, 710, 220}, kEditable, kWrap), "") \
    X(wantlist_rating_label, label(W, {680, 590, 120, 20}, "Rating"), "RatingLabel") \
    X(wantlist_rating_combo, drop_down(W, {680, 614, 140, 160}, "0"), "") \
    /* Settings page. */ \
    X(current_user_label, label(kSet, {12, 10, 240, 20}, "Current user"), "CurrentUserLabel") \
    X(signed_in_label, label(kSet, {12, 34, 920, 20}, "Not signed in"), "") \
    X(token_label, label(kSet, {12, 68, 260, 20}, "Discogs token"), "SettingsTokenLabel") \
    X(token_input, input(kSet, {12, 92, 760, 24}, true), "") \
    X(sign_in_button, button(kSet, {786, 88, 120, 30}, "Sign in"), "SignInButton") \
    X(clear_token_button, button(kSet, {918, 88, 120, 30}, "Clear token"), "ClearTokenButton") \
    X(token_help_label, label(kSet, {12, 124, 1320, 20}), "") \
    X(language_label, label(kSet, {12, 158, 240, 20}, "Language"), "LanguageLabel") \
    X(language_combo, drop_down(kSet, {12, 182, 260, 220}, "English"), "") \
    X(keep_copy_fresh_label, label(kSet, {300, 158, 620, 20}, "Keep the local copy up to date in the background"), \
      "KeepCopyFreshLabel") \
    X(keep_copy_fresh_combo, drop_down(kSet, {300, 182, 200, 80}, "On"), "") \
    X(ask_before_removing_label, label(kSet, {940, 158, 390, 20}, "Ask before removing an entry"), \
      "AskBeforeRemovingLabel") \
    X(ask_before_removing_combo, drop_down(kSet, {940, 182, 200, 80}, "On"), "") \
    X(shortcuts_label, label(kSet, {12, 224, 240, 20}, "Keyboard shortcuts"), "ShortcutSettingsLabel") \
    X(shortcuts_help_label, label(kSet, {12, 248, 420, 50}), "ShortcutSettingsHelpText") \
    X(shortcuts_list, list(kSet, {12, 304, 420, 380}), "") \
    X(shortcut_action_label, label(kSet, {450, 304, 620, 20}), "") \
    X(shortcut_input, input(kSet, {450, 328, 280, 24}), "") \
    X(update_manifest_label, label(kSet, {450, 370, 240, 20}, "Update manifest"), "UpdateManifestLabel") \
    X(update_manifest_input, input(kSet, {450, 394, 700, 24}), "") \
    X(check_updates_button, button(kSet, {1162, 390, 170, 30}, "Check updates"), "CheckUpdatesButton") \
    X(open_download_button, button(kSet, {1162, 428, 170, 30}, "Open download"), "OpenDownloadButton") \
    X(update_status_label, label(kSet, {450, 466, 240, 20}, "Update status"), "UpdateStatusLabel") \
    X(update_status_box, text_box(kSet, {450, 490, 880, 140}, kReadOnly, kNoWrap), "") \
    X(submissions_label, label(kSet, {450, 646, 240, 20}, "Submissions"), "SubmissionsLabel") \
    X(submissions_box, text_box(kSet, {450, 670, 880, 120}, kReadOnly, kNoWrap), "UnsupportedSubmissionText") \
    X(save_settings_button, button(kSet, {1170, 820, 160, 30}, "Save settings"), "SaveSettingsButton")
// clang-format on
