#include "app/list_export.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/activity.hpp"
#include "app/page_support.hpp"
#include "app/whole_list.hpp"
#include "core/catalogue/csv_export.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using catalogue::CatalogueItem;
using catalogue::ListKind;

CatalogueItem from_collection_line(const CollectionItem& item, const std::vector<CollectionFolder>& folders) {
    std::string folder_name;
    for (const CollectionFolder& folder : folders) {
        if (folder.id == item.folder_id) {
            folder_name = folder.name;
        }
    }
    std::vector<catalogue::FieldValue> fields;
    for (const auto& [id, value] : item.field_values) {
        const auto name = item.field_names.find(id);
        fields.push_back(
            {.id = id, .name = name == item.field_names.end() ? "" : name->second, .value = value});
    }
    return CatalogueItem{.release_id = item.release_id,
                         .instance_id = item.instance_id,
                         .folder_id = item.folder_id,
                         .folder_name = std::move(folder_name),
                         .artist = item.artists,
                         .title = item.title,
                         .label = item.labels,
                         .catalog_number = item.catalog_numbers,
                         .format = item.formats,
                         .fields = std::move(fields),
                         .rating = item.rating,
                         .resource_url = item.resource_url};
}

CatalogueItem from_wantlist_line(const WantlistItem& item) {
    return CatalogueItem{.release_id = item.release_id,
                         .artist = item.artists,
                         .title = item.title,
                         .notes = item.notes,
                         .rating = item.rating,
                         .resource_url = item.resource_url};
}

// The lines loaded of the list `target` names; none when the page shows another list.
std::vector<CatalogueItem> loaded_entries(App& app, ListKind kind, const WholeListTarget& target) {
    std::vector<CatalogueItem> entries;
    auto state = app.state.read();
    if (!state) {
        return entries;
    }
    if (kind == ListKind::Collection) {
        const CollectionPageState& page = state->collection;
        if (page.owner == target.user && page.query.folder == target.folder_id) {
            for (const CollectionItem& item : page.items) {
                entries.push_back(from_collection_line(item, page.folders));
            }
        }
    } else if (state->wantlist.query.user == target.user) {
        for (const WantlistItem& item : state->wantlist.items) {
            entries.push_back(from_wantlist_line(item));
        }
    }
    return entries;
}

bool same_entries(ListKind kind, const std::vector<CatalogueItem>& a, const std::vector<CatalogueItem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [kind](const auto& x, const auto& y) {
        return catalogue::item_key(kind, x) == catalogue::item_key(kind, y);
    });
}

struct Exported {
    std::size_t rows = 0;
    std::filesystem::path file;
};

void export_list(App& app, ListKind kind) {
    const WholeListTarget target = whole_list_target(app, kind);
    if (text::is_blank(target.user)) {
        set_status(app, ui_text(app, kind == ListKind::Collection ? "CollectionUserMissingMessage"
                                                                  : "WantlistUserMissingMessage"));
        return;
    }
    const bool collection = kind == ListKind::Collection;
    const std::string title =
        ui_text(app, collection ? "ShortcutExportCollectionAction" : "ShortcutExportWantlistAction");
    const std::optional<std::filesystem::path> file = app.ui.save_file_dialog(SaveFileRequest{
        .title = title,
        .default_name = collection ? "collection.csv" : "wantlist.csv",
        .type_name = ui_text(app, "ExportFileType"),
        .extension = "csv",
    });
    if (!file) {
        return;
    }
    std::vector<CatalogueItem> loaded = loaded_entries(app, kind, target);
    if (!begin_activity(app, title, false)) {
        return;
    }
    run_step(
        app,
        [context = request_context(app), kind, target, loaded = std::move(loaded),
         file = *file]() mutable -> Result<Exported> {
            std::vector<CatalogueItem> items = std::move(loaded);
            // A list shown whole from the local copy is written from the copy, which knows more of each
            // entry (the year, the date added) than the lines do.
            std::error_code missing;
            if (context.catalogue && std::filesystem::exists(context.catalogue->file(), missing)) {
                auto stored = context.catalogue->read_list(
                    catalogue::ListKey{.user = target.user, .kind = kind, .folder_id = target.folder_id});
                if (stored && stored.value() && same_entries(kind, stored.value()->items, items)) {
                    items = std::move(stored.value()->items);
                }
            }
            if (auto written = catalogue::write_csv_file(file, catalogue::list_csv(kind, items)); !written) {
                return written.error();
            }
            return Exported{.rows = items.size(), .file = file};
        },
        [](App& app, Result<Exported> exported) {
            if (!exported) {
                show_error(app, exported.error());
                return;
            }
            set_status(app, catalogue::export_done_text(exported->rows, exported->file, ui_words(app)));
        });
}

}  // namespace

void export_collection(App& app) {
    export_list(app, ListKind::Collection);
}

void export_wantlist(App& app) {
    export_list(app, ListKind::Wantlist);
}

}  // namespace cw
