#include "app/reword.hpp"

#include "app/list_view.hpp"
#include "app/own_list.hpp"
#include "app/page.hpp"
#include "app/window_table.hpp"

namespace cw {

void apply_texts(App& app) {
    // Menu items are worded after the pages' own controls.
    for (const ControlSpec& row : main_window_table()) {
        if (!row.text_key.empty() && row.kind != ControlKind::menu_item) {
            app.ui.set_text(row.id,
                            row.access_key ? ui_caption(app, row.text_key) : ui_text(app, row.text_key));
        }
    }
    for (const ControlSpec& row : main_window_table()) {
        if (!row.text_key.empty() && row.kind == ControlKind::menu_item) {
            app.ui.set_text(row.id, ui_text(app, row.text_key));
        }
    }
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
