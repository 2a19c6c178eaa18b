/*
 * Keeps the page descriptions in tab order and answers lookups on them: a page's index, the page
 * shown, and web addresses for items. It also opens a page's context menu after applying each
 * entry's enabled and checked rules.
 */
#include "app/page.hpp"

#include <array>

#include "core/text/text.hpp"

namespace cw {
namespace {

// In tab order: a page's place here is its index in the tabs.
constexpr std::array kPages{
    &kSearchPage, &kDetailsPage, &kCollectionPage, &kWantlistPage, &kSettingsPage,
};

}  // namespace

std::span<const PageDescription* const> pages() {
    return kPages;
}

std::size_t page_number(const PageDescription& page) {
    // A page that is not in the list gives 0, the first tab.
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        if (kPages[i] == &page) {
            return i;
        }
    }
    return 0;
}

const PageDescription& shown_page_description(App& app) {
    const std::size_t shown = app.ui.current_page();
    // An index past the last tab falls back to the Settings page.
    return shown < kPages.size() ? *kPages[shown] : kSettingsPage;
}

void show_page_menu(App& app, const PageMenu& menu) {
    for (const MenuEntry& entry : menu.entries) {
        // An entry without a rule keeps its item's current state.
        if (entry.checked) {
            app.ui.set_checked(entry.item, entry.checked(app));
        }
        if (entry.enabled) {
            app.ui.set_enabled(entry.item, entry.enabled(app));
        }
    }
    app.ui.show_menu(menu.menu, app.ui.context_menu_position(menu.owner));
}

std::optional<std::string> item_link(App& app, const std::string& uri) {
    if (text::is_blank(uri)) {
        return std::nullopt;
    }
    // "/release/1" is prefixed with the web origin, while "//host/x" and full addresses are
    // returned unchanged.
    if (uri.starts_with('/') && !uri.starts_with("//")) {
        return app.endpoints.web_origin + uri;
    }
    return uri;
}

std::optional<std::string> release_page(App& app, std::int64_t release_id) {
    // An id of zero or below gives no page.
    if (release_id <= 0) {
        return std::nullopt;
    }
    return app.endpoints.web_origin + "/release/" + std::to_string(release_id);
}

}  // namespace cw
