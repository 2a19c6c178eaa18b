#include "app/shared_actions.hpp"

#include <string_view>

#include "app/page.hpp"
#include "app/status.hpp"
#include "core/text/text.hpp"
#include "core/web_address/web_address.hpp"

namespace cw {
namespace {

// Runs the page shown's answer to a shared action, or says that it has none.
void run_answer(App& app, Handler PageDescription::*answer, std::string_view none_key) {
    const PageDescription& page = shown_page_description(app);
    if (page.*answer) {
        (page.*answer)(app);
    } else {
        set_status(app, ui_text(app, none_key));
    }
}

}  // namespace

std::optional<std::string> current_link(App& app) {
    const PageDescription& page = shown_page_description(app);
    std::optional<std::string> link = page.current_link ? page.current_link(app) : std::nullopt;
    if (!link) {
        const std::string typed = app.ui.text(ControlId::link_input);
        if (!text::is_blank(typed)) {
            link = typed;
        }
    }
    return link;
}

bool has_current_link(App& app) {
    return current_link(app).has_value();
}

std::optional<std::int64_t> selected_release_id(App& app) {
    const PageDescription& page = shown_page_description(app);
    return page.selected_release ? page.selected_release(app) : std::nullopt;
}

void open_selection(App& app) {
    run_answer(app, &PageDescription::open_selection, "NoOpenableSelectionMessage");
}

void load_all(App& app) {
    run_answer(app, &PageDescription::load_all, "NoMoreToLoadMessage");
}

void load_more(App& app) {
    run_answer(app, &PageDescription::load_more, "NoMoreToLoadMessage");
}

void copy_link(App& app) {
    const auto link = current_link(app);
    if (!link) {
        set_status(app, ui_text(app, "NoLinkAvailableMessage"));
        return;
    }
    // A clipboard that cannot be opened is not worth a message; the user simply tries again.
    (void)app.ui.set_clipboard_text(*link);
    set_status(app, ui_text(app, "StatusLinkCopied"));
}

void open_in_browser(App& app) {
    const auto link = current_link(app);
    if (!link) {
        set_status(app, ui_text(app, "NoLinkAvailableMessage"));
        return;
    }
    if (auto opened = open_url(app, *link); !opened) {
        show_error(app, opened.error());
    }
}

Result<void> open_url(App& app, const std::string& url) {
    // Pasted text and a manifest's address come from outside: only web addresses may reach the system's
    // open operation, never a program or a local file.
    auto address = checked_web_address(url);
    if (!address) {
        return address.error();
    }
    return app.platform.open_url(*address);
}

}  // namespace cw
