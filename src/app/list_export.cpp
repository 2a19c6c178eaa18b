/*
 * Writes one of the user's lists to a CSV file the user picks. The target list key is resolved and
 * the file is chosen first; then, still on the window's thread, the lines shown for that list are
 * snapshotted. The worker writes those lines, or the local copy's fuller entries when the copy
 * holds exactly the same entries in the same order. The finish reports the rows written, or says
 * the file holds only part of the list when the list was read in part.
 */
#include "app/list_export.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/activity.hpp"
#include "app/request_context.hpp"
#include "app/status.hpp"
#include "app/whole_list.hpp"
#include "core/catalogue/csv_export.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using catalogue::CatalogueItem;

// The lines loaded of the list `target` names, as export writes them; none when the page shows another list.
std::vector<CatalogueItem> loaded_entries(App& app, const OwnList& list, const catalogue::ListKey& target) {
    // Only positions in view.shown are taken, in that order, so the view's filtering and order
    // carry into the export. When the page shows another list, the result is empty.
    std::vector<CatalogueItem> entries;
    auto state = app.state.read();
    if (!state) {
        return entries;
    }
    const OwnListState& slice = list.slice.read(*state);
    if (slice.owner == target.user && slice.folder == target.folder_id) {
        for (std::size_t position : slice.view.shown) {
            entries.push_back(list.exported(*state, slice.view.records[position]));
        }
    }
    return entries;
}

bool same_entries(catalogue::ListKind kind, const std::vector<CatalogueItem>& a,
                  const std::vector<CatalogueItem>& b) {
    // The four-iterator form returns false when the lengths differ. Entries are compared by item
    // key, position by position, so a view in another order than the copy does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [kind](const auto& x, const auto& y) {
        return catalogue::item_key(kind, x) == catalogue::item_key(kind, y);
    });
}

struct Exported {
    std::size_t rows = 0;
    std::filesystem::path file;
};

}  // namespace

void export_list(App& app, const OwnList& list) {
    const catalogue::ListKey target = whole_list_target(app, list);
    if (text::is_blank(target.user)) {
        set_status(app, ui_text(app, list.texts.user_missing));
        return;
    }
    const std::string title = ui_text(app, list.texts.export_title);
    const std::optional<std::filesystem::path> file = app.ui.save_file_dialog(SaveFileRequest{
        .title = title,
        .default_name = std::string(list.texts.export_file),
        .type_name = ui_text(app, "ExportFileType"),
        .extension = "csv",
    });
    if (!file) {
        return;
    }
    // The snapshot is taken on the window's thread before the activity starts, because the worker
    // must not read the app state.
    std::vector<CatalogueItem> loaded = loaded_entries(app, list, target);
    if (!begin_activity(app, title, Progress::Silent)) {
        return;
    }
    run_step(
        app,
        [context = request_context(app), kind = list.kind, target, loaded = std::move(loaded),
         file = *file]() mutable -> Result<Exported> {
            std::vector<CatalogueItem> items = std::move(loaded);
            // A list shown whole from the local copy is written from the copy, which knows more of each
            // entry (the year, the date added) than the lines do.
            std::error_code missing;
            // The error_code form of exists does not throw; a failed check counts as no copy, and
            // the loaded lines are written.
            if (context.catalogue && std::filesystem::exists(context.catalogue->file(), missing)) {
                auto stored = context.catalogue->read_list(target);
                if (stored && stored.value() && same_entries(kind, stored.value()->items, items)) {
                    items = std::move(stored.value()->items);
                }
            }
            if (auto written = catalogue::write_csv_file(file, catalogue::list_csv(kind, items)); !written) {
                return written.error();
            }
            return Exported{.rows = items.size(), .file = file};
        },
        [&list](App& app, Result<Exported> exported) {
            if (!exported) {
                show_error(app, exported.error());
                return;
            }
            // A list read in part is written as it is, and said to be a part.
            if (const std::optional<std::int64_t> total = partial_list_total(app, list)) {
                set_status(app, ui_format_count(app, "StatusExportedPartialTemplate", *total,
                                                {std::to_string(exported->rows), std::to_string(*total)}));
                return;
            }
            set_status(app, catalogue::export_done_text(exported->rows, exported->file, ui_words(app)));
        });
}

}  // namespace cw
