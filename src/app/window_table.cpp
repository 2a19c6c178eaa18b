/*
 * Builds the main window's control table at compile time. Row helpers fill a ControlSpec for each
 * kind of control, using main_window as a placeholder id. The CRATEWISE_CONTROLS list expands into
 * rows stamped with their real id and text key. pair_labels then links each tab stop to its naming
 * label and sets help texts and access keys. Static checks require one row per ControlId, in id
 * order, so a row is read by indexing, while the other lookups scan the table or the registered
 * pages.
 */
#include "app/window_table.hpp"

#include <algorithm>
#include <array>

#include "app/page.hpp"

namespace cw {
namespace {

using C = ControlId;
using K = ControlKind;

// The row helpers leave the id to `with_id`, which the list expansion below applies.
constexpr ControlSpec window(Rect rect, std::string_view text) {
    return ControlSpec{C::main_window, K::window, std::nullopt, rect, text};
}
constexpr ControlSpec tabs(C parent, Rect rect) {
    return ControlSpec{C::main_window, K::tab_container, parent, rect, {}};
}
constexpr ControlSpec status_bar(C parent, std::string_view text) {
    return ControlSpec{C::main_window, K::status_bar, parent, {}, text};
}
constexpr ControlSpec menu() {
    return ControlSpec{C::main_window, K::popup_menu, C::main_window, {}, "Menu"};
}
constexpr ControlSpec page(std::string_view caption) {
    // Every page hangs under the tab container.
    return ControlSpec{C::main_window, K::page, C::tabs, {}, caption};
}
constexpr ControlSpec submenu(C parent, std::string_view caption) {
    ControlSpec spec{C::main_window, K::popup_menu, parent, {}, caption};
    spec.access_key = true;
    return spec;
}
constexpr ControlSpec item(C parent, std::string_view text) {
    ControlSpec spec{C::main_window, K::menu_item, parent, {}, text};
    spec.access_key = true;
    return spec;
}
constexpr ControlSpec radio(C parent, std::string_view text) {
    ControlSpec spec = item(parent, text);
    spec.radio = true;
    return spec;
}
// A menu's next group starts at this item or submenu.
constexpr ControlSpec after_separator(ControlSpec spec) {
    spec.separator_before = true;
    return spec;
}
constexpr ControlSpec label(C parent, Rect rect, std::string_view text = {}) {
    return ControlSpec{C::main_window, K::label, parent, rect, text};
}
constexpr ControlSpec input(C parent, Rect rect, bool masked = false, bool takes_focus = false) {
    ControlSpec spec{C::main_window, K::input, parent, rect, {}, true};
    spec.masked = masked;
    spec.takes_focus = takes_focus;
    return spec;
}
constexpr ControlSpec text_box(C parent, Rect rect, bool read_only, bool wrap) {
    ControlSpec spec{C::main_window, K::text_box, parent, rect, {}, true};
    spec.read_only = read_only;
    spec.wrap = wrap;
    return spec;
}
constexpr ControlSpec list(C parent, Rect rect) {
    return ControlSpec{C::main_window, K::list, parent, rect, {}, true};
}
// A drop-down's text slot holds its first item rather than a caption.
constexpr ControlSpec drop_down(C parent, Rect rect, std::string_view first_item = {}) {
    return ControlSpec{C::main_window, K::drop_down, parent, rect, first_item, true};
}
constexpr ControlSpec button(C parent, Rect rect, std::string_view text) {
    return ControlSpec{C::main_window, K::button, parent, rect, text, true};
}

constexpr ControlSpec with_id(C id, std::string_view text_key, ControlSpec row) {
    row.id = id;
    row.text_key = text_key;
    return row;
}

// Names for the read_only and wrap arguments of text_box.
constexpr bool kReadOnly = true;
constexpr bool kEditable = false;
constexpr bool kWrap = true;
constexpr bool kNoWrap = false;

// Short aliases for the page tab ids.
constexpr C S = C::search_tab;
constexpr C D = C::details_tab;
constexpr C kCol = C::collection_tab;
constexpr C W = C::wantlist_tab;
constexpr C kSet = C::settings_tab;

// Each entry of CRATEWISE_CONTROLS becomes its row with its real id and text key attached, in the
// list's order; the static_asserts below require that order to match ControlId.
constexpr std::array kRows{
#define CRATEWISE_ROW(id, row, text_key) with_id(C::id, text_key, row),
    CRATEWISE_CONTROLS(CRATEWISE_ROW)
#undef CRATEWISE_ROW
};

// Pairs each tab stop with the label it is named by: the label in the row right before it on the same
// page. Buttons speak their own caption, and the details text is named by what it shows. A help text
// that belongs to a control is its description, not its name.
constexpr std::array<ControlSpec, kRows.size()> pair_labels(std::array<ControlSpec, kRows.size()> rows) {
    // Starts at 1 because the first row has nothing before it. A label followed by an input with
    // the same parent names that input; a label followed by a button, or by a row under another
    // parent, names nothing.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ControlSpec& row = rows[i];
        const ControlSpec& before = rows[i - 1];
        if (row.tab_stop && row.kind != K::button && before.kind == K::label && before.parent == row.parent) {
            row.label = before.id;
        }
    }
    // Controls whose name or help is not the row right before them are set here, overriding or
    // adding to the first pass.
    for (ControlSpec& row : rows) {
        switch (row.id) {
            case C::shortcuts_list:
                row.label = C::shortcuts_label;
                row.help = C::shortcuts_help_label;
                break;
            case C::token_input:
                row.help = C::token_help_label;
                break;
            case C::search_history_combo:
                row.help = C::search_history_hint_label;
                break;
            case C::shortcut_input:
                // The action label is blank until a shortcut is selected.
                row.label_when_blank = C::shortcuts_label;
                break;
            default:
                break;
        }
    }
    // Labels that name a control (but not one whose text says what is selected) and buttons have access keys.
    for (ControlSpec& row : rows) {
        if (row.kind == K::button) {
            row.access_key = true;
        }
        // Quadratic over the table, but run once at compile time. shortcut_action_label gets no
        // access key even when it names a tab stop.
        for (const ControlSpec& named : rows) {
            if (named.tab_stop && named.label == row.id && row.id != C::shortcut_action_label) {
                row.access_key = true;
            }
        }
    }
    return rows;
}

// The finished table: every lookup below reads this, not kRows.
constexpr std::array kTable = pair_labels(kRows);

static_assert(kTable.size() == kControlIdCount, "every control has exactly one row");

// Row i must have id i; this is what lets control_spec index by id without searching.
constexpr bool table_is_in_id_order() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(table_is_in_id_order(), "rows follow the ControlId order, so a row is found by its id");

// Stringified from the same list, so kNames[i] is the identifier of ControlId i.
constexpr std::array<std::string_view, kControlIdCount> kNames{
#define CRATEWISE_NAME(id, row, text_key) #id,
    CRATEWISE_CONTROLS(CRATEWISE_NAME)
#undef CRATEWISE_NAME
};

}  // namespace

std::span<const ControlSpec> main_window_table() {
    return kTable;
}

const ControlSpec& control_spec(ControlId id) {
    // No bounds check: the id must be a real ControlId, not a count or an arbitrary cast value.
    return kTable[static_cast<std::size_t>(id)];
}

std::string_view control_name(ControlId id) {
    const auto index = static_cast<std::size_t>(id);
    // An out-of-range id, such as a value cast from an integer, gives "unknown_control" instead of
    // reading past the array.
    return index < kNames.size() ? kNames[index] : std::string_view("unknown_control");
}

bool is_help_label(ControlId label) {
    // Linear scan: a label is a help text when any row names it in help.
    return std::any_of(kTable.begin(), kTable.end(),
                       [label](const ControlSpec& row) { return row.help == label; });
}

std::optional<ControlId> first_tab_stop(std::size_t page) {
    for (const ControlSpec& row : kTable) {
        // Rows are scanned in creation order, so the first match is the page's first tab stop. A
        // row whose parent is not a page gets an empty page_index, which never equals page, so it
        // is skipped.
        if (row.tab_stop && row.parent && page_index(*row.parent) == page) {
            return row.id;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> page_index(ControlId page) {
    // Compares against each registered page's tab control in registration order; pages() is called
    // again on each pass.
    for (std::size_t i = 0; i < pages().size(); ++i) {
        if (pages()[i]->tab == page) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace cw
