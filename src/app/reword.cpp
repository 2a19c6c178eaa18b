#include "app/reword.hpp"

#include "app/list_view.hpp"
#include "app/own_list.hpp"
#include "app/page.hpp"
#include "app/window_table.hpp"

namespace cw {

void apply_texts(App& app) {
    const auto set_texts = [&app](bool menu_rows) {
        for (const ControlSpec& row : main_window_table()) {
            const bool menu_row = row.kind == ControlKind::menu_item || row.kind == ControlKind::popup_menu;
            if (!row.text_key.empty() && menu_row == menu_rows) {
                app.ui.set_text(row.id,
                                row.access_key ? ui_caption(app, row.text_key) : ui_text(app, row.text_key));
            }
        }
    };
    // Menu items are worded after the pages' own controls.
    set_texts(false);
    set_texts(true);
    for (const PageDescription* page : pages()) {
        if (page->reword) {
            page->reword(app);
        }
        // Only the texts: the user's place in the list, and what they typed or chose and have not saved,
        // stay.
        if (page->own_list) {
            reword_list(app, *page->own_list);
            page->own_list->reword_entry(app);
        }
    }
}

void reword_owned_lines(App& app) {
    for (const PageDescription* page : pages()) {
        if (page->reword_owned) {
            page->reword_owned(app);
        }
    }
}

}  // namespace cw
