#include "ui/wx/page_layout.hpp"

#include <algorithm>

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>

#include "app/window_table.hpp"

namespace cw::wx {
namespace {

// Spaces between controls are the table's, up to this much: a wide gap in the table is room, not a margin.
constexpr int kMaxGap = 24;
// The least a control that grows keeps of its table width, in percent, and never less than a few letters.
// The same share for all of them: a sizer keeps the table's proportions, so the control with the largest
// share would set the least width of its whole row.
constexpr int kMinShare = 35;
constexpr int kMinGrowingWidth = 48;
constexpr int kMinBoxHeight = 60;
constexpr int kMinLabelWidth = 60;

int least_width(int table_width) {
    return std::max(kMinGrowingWidth, table_width * kMinShare / 100);
}

bool only_buttons(const LayoutBox& row) {
    return std::all_of(row.children.begin(), row.children.end(), [](const LayoutBox& child) {
        return child.kind == LayoutBox::Kind::control &&
               control_spec(child.control).kind == ControlKind::button;
    });
}

int gap(int from_end, int to_start) {
    return std::clamp(to_start - from_end, 0, kMaxGap);
}

wxSizerItem* add(wxSizer& sizer, const LayoutBox& box, int proportion, int flags, wxWindow& page,
                 const std::function<wxWindow*(ControlId)>& window_of);

// A row: the boxes side by side; what grows across takes the table's share of the width; each box keeps to
// the top or the bottom of the row as in the table, or fills its height when it grows down.
wxSizer* row_sizer(const LayoutBox& row, wxWindow& page,
                   const std::function<wxWindow*(ControlId)>& window_of) {
    // A row of buttons goes on in a second line where their captions need more room than there is.
    wxSizer* sizer = only_buttons(row) ? static_cast<wxSizer*>(new wxWrapSizer(wxHORIZONTAL))
                                       : static_cast<wxSizer*>(new wxBoxSizer(wxHORIZONTAL));
    const LayoutBox* previous = nullptr;
    for (const LayoutBox& child : row.children) {
        if (previous != nullptr) {
            sizer->AddSpacer(page.FromDIP(gap(previous->bounds.x + previous->bounds.width, child.bounds.x)));
        }
        const int above = child.bounds.y - row.bounds.y;
        const int below = (row.bounds.y + row.bounds.height) - (child.bounds.y + child.bounds.height);
        const int flags = grows_down(child) ? static_cast<int>(wxEXPAND)
                                            : static_cast<int>(above <= below ? wxALIGN_TOP : wxALIGN_BOTTOM);
        add(*sizer, child, grows_across(child) ? child.bounds.width : 0, flags, page, window_of);
        previous = &child;
    }
    return sizer;
}

// A column: the boxes one below the other; what grows down takes the table's share of the height; what grows
// across takes the table's share of the column's width, on its side of the column.
wxSizer* column_sizer(const LayoutBox& column, wxWindow& page,
                      const std::function<wxWindow*(ControlId)>& window_of) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const LayoutBox* previous = nullptr;
    for (const LayoutBox& child : column.children) {
        if (previous != nullptr) {
            sizer->AddSpacer(page.FromDIP(gap(previous->bounds.y + previous->bounds.height, child.bounds.y)));
        }
        const int proportion = grows_down(child) ? child.bounds.height : 0;
        const int left = child.bounds.x - column.bounds.x;
        const int right = (column.bounds.x + column.bounds.width) - (child.bounds.x + child.bounds.width);
        const bool to_the_right = right < left;
        if (!grows_across(child)) {
            add(*sizer, child, proportion, to_the_right ? wxALIGN_RIGHT : wxALIGN_LEFT, page, window_of);
        } else if (left + right <= column.bounds.width / 10) {
            add(*sizer, child, proportion, wxEXPAND, page, window_of);
        } else {
            auto* share = new wxBoxSizer(wxHORIZONTAL);
            const int rest = column.bounds.width - child.bounds.width;
            if (to_the_right) {
                share->AddStretchSpacer(rest);
            }
            add(*share, child, child.bounds.width, wxEXPAND, page, window_of);
            if (!to_the_right) {
                share->AddStretchSpacer(rest);
            }
            sizer->Add(share, proportion, wxEXPAND);
        }
        previous = &child;
    }
    return sizer;
}

wxSizerItem* add(wxSizer& sizer, const LayoutBox& box, int proportion, int flags, wxWindow& page,
                 const std::function<wxWindow*(ControlId)>& window_of) {
    switch (box.kind) {
        case LayoutBox::Kind::control:
            if (wxWindow* window = window_of(box.control)) {
                return sizer.Add(window, proportion, flags);
            }
            return nullptr;
        case LayoutBox::Kind::row:
            return sizer.Add(row_sizer(box, page, window_of), proportion, flags);
        case LayoutBox::Kind::column:
            return sizer.Add(column_sizer(box, page, window_of), proportion, flags);
    }
    return nullptr;
}

}  // namespace

void set_size_limits(wxWindow& control, const ControlSpec& spec) {
    const int width = least_width(spec.rect.width);
    switch (spec.kind) {
        case ControlKind::input:
        case ControlKind::drop_down:
            control.SetMinSize(wxSize(control.FromDIP(width), -1));
            break;
        case ControlKind::text_box:
        case ControlKind::list:
            control.SetMinSize(control.FromDIP(wxSize(width, std::min(spec.rect.height, kMinBoxHeight))));
            break;
        case ControlKind::label:
            // A label that says what is shown may be long: it takes the room there is. Other labels take
            // their text's size.
            control.SetMinSize(wrap_width(spec) == 0 ? wxSize(control.FromDIP(kMinLabelWidth), -1)
                                                     : wxDefaultSize);
            break;
        case ControlKind::button:
            // Its caption's size, never less (the table's size was only the first one).
            control.SetMinSize(wxDefaultSize);
            break;
        default:
            break;
    }
}

int wrap_width(const ControlSpec& spec) {
    if (spec.kind != ControlKind::label || !(spec.access_key || is_help_label(spec.id))) {
        return 0;
    }
    int width = spec.rect.width;
    for (const ControlSpec& row : main_window_table()) {
        if (row.label == spec.id) {
            width = std::max(width, row.rect.width);
        }
    }
    return width;
}

void lay_out_page(wxWindow& page, const LayoutBox& layout,
                  const std::function<wxWindow*(ControlId)>& window_of) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    // The table's margins, on all four sides.
    const int across = page.FromDIP(std::min(layout.bounds.x, kMaxGap));
    const int down = page.FromDIP(std::min(layout.bounds.y, kMaxGap));
    inner->AddSpacer(across);
    add(*inner, layout, 1, wxEXPAND, page, window_of);
    inner->AddSpacer(across);
    outer->AddSpacer(down);
    outer->Add(inner, 1, wxEXPAND);
    outer->AddSpacer(down);
    page.SetSizer(outer, true);
}

void place_window(wxFrame& frame, const Rect& table) {
    const int index = wxDisplay::GetFromWindow(&frame);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    frame.SetClientSize(frame.FromDIP(wxSize(table.width, table.height)));
    const wxSize outer = frame.GetSize();
    if (outer.x > area.width || outer.y > area.height) {
        frame.SetSize(area);
        return;
    }
    const wxPoint wanted = frame.FromDIP(wxPoint(table.x, table.y)) + area.GetTopLeft();
    frame.Move(std::clamp(wanted.x, area.x, area.x + area.width - outer.x),
               std::clamp(wanted.y, area.y, area.y + area.height - outer.y));
}

}  // namespace cw::wx
