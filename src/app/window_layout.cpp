/*
 * Turns a page's table rows into a tree of layout boxes and answers whether a box may grow.
 * page_layout makes one leaf per row, with drop-downs capped at their closed height. cut then
 * recurses: it tries to split the boxes into side-by-side columns, else into stacked bands, and
 * joins a band of labels to the band below when the two together form columns. It fails when
 * neither split gives two groups. grows_across and grows_down walk a finished tree and look up
 * each leaf's control in the window table.
 */
#include "app/window_layout.hpp"

#include <algorithm>
#include <string>

#include "app/window_table.hpp"

namespace cw {
namespace {

// A drop-down's table height is that of its open list, which would overlap the controls below it
// and make cut fail. Capping it at kClosedDropDownHeight avoids this: a height of 200 becomes 30,
// while 20 stays 20.
Rect layout_bounds(const ControlSpec& row) {
    Rect bounds = row.rect;
    if (row.kind == ControlKind::drop_down) {
        bounds.height = std::min(bounds.height, kClosedDropDownHeight);
    }
    return bounds;
}

// Needs at least one box, since it starts from the front one; cut calls it only with two or more.
Rect union_of(const std::vector<LayoutBox>& boxes) {
    int left = boxes.front().bounds.x;
    int top = boxes.front().bounds.y;
    int right = left + boxes.front().bounds.width;
    int bottom = top + boxes.front().bounds.height;
    for (const LayoutBox& box : boxes) {
        left = std::min(left, box.bounds.x);
        top = std::min(top, box.bounds.y);
        right = std::max(right, box.bounds.x + box.bounds.width);
        bottom = std::max(bottom, box.bounds.y + box.bounds.height);
    }
    return Rect{left, top, right - left, bottom - top};
}

// Splits boxes where nothing crosses: along x (columns) or along y (bands), in position order.
std::vector<std::vector<LayoutBox>> split(std::vector<LayoutBox> boxes, bool along_x) {
    const auto start = [along_x](const LayoutBox& b) { return along_x ? b.bounds.x : b.bounds.y; };
    const auto end = [along_x](const LayoutBox& b) {
        return along_x ? b.bounds.x + b.bounds.width : b.bounds.y + b.bounds.height;
    };
    std::stable_sort(boxes.begin(), boxes.end(),
                     [&](const LayoutBox& a, const LayoutBox& b) { return start(a) < start(b); });
    std::vector<std::vector<LayoutBox>> groups;
    // The starting value never matters, because the first box always opens a group through the
    // groups.empty() test.
    int reach = 0;
    for (LayoutBox& box : boxes) {
        // Touching edges count as apart: a box starting exactly where the group's reach ends opens
        // a new group. Along x, spans 0–100, 50–150 and 200–300 give the groups {0–100, 50–150}
        // and {200–300}, and a span 100–200 after 0–100 would also start its own group.
        if (groups.empty() || start(box) >= reach) {
            groups.emplace_back();
            reach = end(box);
        }
        reach = std::max(reach, end(box));
        groups.back().push_back(std::move(box));
    }
    return groups;
}

// True when every box is a leaf whose control has a label row; split never hands it an empty
// group.
bool only_labels(const std::vector<LayoutBox>& boxes, std::span<const ControlSpec> rows) {
    return std::all_of(boxes.begin(), boxes.end(), [&](const LayoutBox& box) {
        return box.kind == LayoutBox::Kind::control &&
               std::any_of(rows.begin(), rows.end(), [&](const ControlSpec& row) {
                   return row.id == box.control && row.kind == ControlKind::label;
               });
    });
}

Result<LayoutBox> cut(std::vector<LayoutBox> boxes, std::span<const ControlSpec> rows) {
    // Each recursive call gets a strictly smaller group, because a split is only kept when it
    // gives at least two groups, so the recursion ends at single boxes.
    if (boxes.size() == 1) {
        return std::move(boxes.front());
    }
    const Rect bounds = union_of(boxes);
    // Columns first, so that a label stays above its own control.
    auto columns = split(boxes, true);
    LayoutBox parent;
    parent.bounds = bounds;
    std::vector<std::vector<LayoutBox>> groups;
    if (columns.size() > 1) {
        parent.kind = LayoutBox::Kind::row;
        groups = std::move(columns);
    } else {
        parent.kind = LayoutBox::Kind::column;
        // A band of labels goes with the band below when together they make columns: labels above their
        // controls.
        for (auto& band : split(std::move(boxes), false)) {
            // Example: labels Artist and Title side by side form one band, and their inputs form
            // the next. Joined, they split into two columns, so the merged group is later cut as a
            // row of columns, each with a label above its input. If the joined set stays one
            // column, the two bands stay apart.
            if (!groups.empty() && only_labels(groups.back(), rows)) {
                std::vector<LayoutBox> both = groups.back();
                both.insert(both.end(), band.begin(), band.end());
                if (split(both, true).size() > 1) {
                    groups.back() = std::move(both);
                    continue;
                }
            }
            groups.push_back(std::move(band));
        }
        // A single group means the boxes overlap or interlock, so no cut separates them; the
        // message lists every control in it by control_name.
        if (groups.size() < 2) {
            std::string names;
            for (const auto& group : groups) {
                for (const LayoutBox& box : group) {
                    names += " " + std::string(control_name(box.control));
                }
            }
            return Error("The controls" + names + " cannot be cut into bands and columns.");
        }
    }
    for (auto& group : groups) {
        auto child = cut(std::move(group), rows);
        // A failure in any subtree is passed up unchanged, so the whole page layout fails.
        if (!child) {
            return child.error();
        }
        parent.children.push_back(std::move(*child));
    }
    return parent;
}

template <class Test>
bool any_control(const LayoutBox& box, Test test) {
    if (box.kind == LayoutBox::Kind::control) {
        return test(box.control);
    }
    return std::any_of(box.children.begin(), box.children.end(),
                       [&](const LayoutBox& child) { return any_control(child, test); });
}

}  // namespace

Result<LayoutBox> page_layout(std::span<const ControlSpec> rows) {
    if (rows.empty()) {
        return Error("A page without controls has no layout.");
    }
    std::vector<LayoutBox> boxes;
    for (const ControlSpec& row : rows) {
        // Each leaf keeps the default control kind and the id of its row, in the order of rows.
        LayoutBox box;
        box.control = row.id;
        box.bounds = layout_bounds(row);
        boxes.push_back(box);
    }
    return cut(std::move(boxes), rows);
}

// A label grows across only when it has no access key and is not a help text; window_table gives
// access keys to labels that name a control. Buttons and the remaining kinds keep their width.
bool grows_across(const LayoutBox& box) {
    return any_control(box, [](ControlId id) {
        const ControlSpec& spec = control_spec(id);
        switch (spec.kind) {
            case ControlKind::input:
            case ControlKind::drop_down:
            case ControlKind::text_box:
            case ControlKind::list:
                return true;
            case ControlKind::label:
                return !spec.access_key && !is_help_label(id);
            default:
                return false;
        }
    });
}

// Lists always grow down; a text box grows down only when its table height is at least
// kMinGrowingTextBoxHeight.
bool grows_down(const LayoutBox& box) {
    return any_control(box, [](ControlId id) {
        const ControlSpec& spec = control_spec(id);
        return spec.kind == ControlKind::list ||
               (spec.kind == ControlKind::text_box && spec.rect.height >= kMinGrowingTextBoxHeight);
    });
}

}  // namespace cw
