#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/window_layout.hpp"
#include "app/window_table.hpp"

namespace cw::test {
namespace {

using C = ControlId;
using Kind = LayoutBox::Kind;

std::vector<ControlSpec> rows_of(ControlId page) {
    std::vector<ControlSpec> rows;
    for (const ControlSpec& row : main_window_table()) {
        if (row.parent == page) {
            rows.push_back(row);
        }
    }
    return rows;
}

void count_controls(const LayoutBox& box, std::map<ControlId, int>& seen) {
    if (box.kind == Kind::control) {
        ++seen[box.control];
        return;
    }
    for (const LayoutBox& child : box.children) {
        count_controls(child, seen);
    }
}

// Boxes side by side never overlap, nor do boxes one below the other, and a row never holds only labels
// (labels stand above their own controls, not in a line of their own).
void check_boxes(const LayoutBox& box, const std::string& page) {
    if (box.kind == Kind::control) {
        return;
    }
    ASSERT_GE(box.children.size(), 2u) << page;
    bool only_labels = true;
    for (std::size_t i = 0; i < box.children.size(); ++i) {
        const LayoutBox& child = box.children[i];
        only_labels = only_labels && child.kind == Kind::control &&
                      control_spec(child.control).kind == ControlKind::label;
        if (i > 0) {
            const Rect& before = box.children[i - 1].bounds;
            if (box.kind == Kind::row) {
                EXPECT_LE(before.x + before.width, child.bounds.x) << page;
            } else {
                EXPECT_LE(before.y + before.height, child.bounds.y) << page;
            }
        }
        check_boxes(child, page);
    }
    EXPECT_FALSE(box.kind == Kind::row && only_labels) << page << ": a row of labels only";
}

// Every page of the window table cuts into bands and columns that hold each of its controls once.
TEST(WindowLayout, EveryPageCutsIntoBandsAndColumnsHoldingEachControlOnce) {
    for (ControlId page :
         {C::search_tab, C::details_tab, C::collection_tab, C::wantlist_tab, C::settings_tab}) {
        const std::string name(control_name(page));
        const auto rows = rows_of(page);
        auto layout = page_layout(rows);
        ASSERT_TRUE(layout) << name << ": " << layout.error().message();
        std::map<ControlId, int> seen;
        count_controls(*layout, seen);
        EXPECT_EQ(seen.size(), rows.size()) << name;
        for (const auto& [control, times] : seen) {
            EXPECT_EQ(times, 1) << control_name(control);
        }
        check_boxes(*layout, name);
        // What shows much text or many items can take the room there is.
        for (const ControlSpec& row : rows) {
            LayoutBox leaf;
            leaf.control = row.id;
            const bool many_lines =
                row.kind == ControlKind::list ||
                (row.kind == ControlKind::text_box && row.rect.height >= kMinGrowingTextBoxHeight);
            EXPECT_EQ(grows_down(leaf), many_lines) << control_name(row.id);
            if (row.kind != ControlKind::button && row.kind != ControlKind::label) {
                EXPECT_TRUE(grows_across(leaf)) << control_name(row.id);
            }
        }
    }
}

// The cut follows the table: a label above its control, a button beside the input it belongs to.
TEST(WindowLayout, ControlsKeepTheirNeighbours) {
    auto layout = page_layout(rows_of(C::search_tab));
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->kind, Kind::column);
    const LayoutBox& first_band = layout->children.at(0);
    ASSERT_EQ(first_band.kind, Kind::row);
    const LayoutBox& query = first_band.children.at(0);
    ASSERT_EQ(query.kind, Kind::column);
    EXPECT_EQ(query.children.at(0).control, C::search_label);
    EXPECT_EQ(query.children.at(1).control, C::search_query_input);
    EXPECT_EQ(first_band.children.back().control, C::search_button);
}

TEST(WindowLayout, OverlappingControlsAreRefused) {
    const std::vector<ControlSpec> rows{
        ControlSpec{C::search_label, ControlKind::label, C::search_tab, {10, 10, 100, 40}, "A"},
        ControlSpec{C::search_mode_label, ControlKind::label, C::search_tab, {50, 30, 100, 40}, "B"},
    };
    auto layout = page_layout(rows);
    ASSERT_FALSE(layout);
    EXPECT_NE(layout.error().message().find("search_label"), std::string::npos) << layout.error().message();
}

}  // namespace
}  // namespace cw::test
