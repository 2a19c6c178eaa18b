#include "app/whole_list.hpp"

#include <chrono>
#include <iterator>

#include "app/activity.hpp"
#include "app/collection_page.hpp"
#include "app/list_view.hpp"
#include "app/owned_lines.hpp"
#include "app/page_support.hpp"
#include "app/wantlist_page.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using C = ControlId;
using catalogue::CatalogueItem;
using catalogue::ListKind;

// Puts `items` into the page's list (after what it holds when `append`), keeping the line selected.
void show_entries(App& app, ListKind kind, std::vector<CatalogueItem> items, bool append,
                  const WholeListTarget& target) {
    if (auto state = app.state.write()) {
        if (kind == ListKind::Collection) {
            state->collection.pagination = std::nullopt;
            state->collection.owner = target.user;
            state->collection.query = FolderQuery{.user = target.user, .folder = target.folder_id};
        } else {
            state->wantlist.pagination = std::nullopt;
            state->wantlist.query = WantlistQuery{.user = target.user};
        }
    }
    show_records(app, kind, std::move(items), append, place_in_list(app, kind));
}

// What a Load all hands back: the whole list, and whether the local copy took it.
struct WholeListAnswer {
    std::vector<CatalogueItem> items;
    Result<void> stored = success();
    // Read again so that search hits and related lines say what the user now owns.
    OwnershipSnapshot ownership = {};
};

}  // namespace

WholeListTarget whole_list_target(App& app, ListKind kind) {
    WholeListTarget target;
    if (auto state = app.state.read()) {
        if (kind == ListKind::Collection) {
            target.user = state->collection.owner;
            target.folder_id = state->collection.query.folder;
            target.folders = state->collection.folders;
        } else {
            target.user = state->wantlist.query.user;
        }
    }
    if (text::is_blank(target.user)) {
        target.user = text::trim(
            app.ui.text(kind == ListKind::Collection ? C::collection_user_input : C::wantlist_user_input));
        target.folder_id = 0;
    }
    return target;
}

void load_whole_list(App& app, ListKind kind) {
    const WholeListTarget target = whole_list_target(app, kind);
    if (text::is_blank(target.user)) {
        set_status(app, ui_text(app, kind == ListKind::Collection ? "CollectionUserMissingMessage"
                                                                  : "WantlistUserMissingMessage"));
        return;
    }
    const std::string first_progress = catalogue::load_progress_text(kind, 1, 1, ui_words(app));
    if (!begin_activity(app, first_progress)) {
        return;
    }
    std::shared_ptr<catalogue::CatalogueStore> store;
    std::shared_ptr<RatePacer> pacer;
    if (auto state = app.state.read()) {
        store = state->catalogue;
        pacer = state->pacer;
    }
    const std::int64_t now_seconds =
        std::chrono::duration_cast<std::chrono::seconds>(app.platform.now().time_since_epoch()).count();
    WindowPoster post = window_poster(app);
    run_step(
        app,
        [context = request_context(app), kind, target, store, pacer, now_seconds, post] {
            DiscogsClient paced = context.client;
            paced.pace_with(pacer);
            const DiscogsClient client =
                paced.reporting_waits([post, words = context.words](std::chrono::seconds s) {
                    post([text = catalogue::rate_limit_wait_text(s.count(), words)](App& app) {
                        set_status(app, text);
                    });
                });
            const catalogue::PageFetcher fetch = [&](std::int64_t page) {
                return kind == ListKind::Collection
                           ? catalogue::fetch_collection_page(client, target.user, target.folder_id, page,
                                                              catalogue::PageOrder::Service, context.token)
                           : catalogue::fetch_wantlist_page_items(
                                 client, target.user, page, catalogue::PageOrder::Service, context.token);
            };
            const catalogue::PageReport report = [&](std::int64_t page, std::int64_t pages,
                                                     const std::vector<CatalogueItem>& items) {
                post([kind, target, page, items,
                      text = catalogue::load_progress_text(kind, page, pages, context.words)](App& app) {
                    show_entries(app, kind, items, page > 1, target);
                    set_status(app, text);
                });
            };
            Result<std::vector<CatalogueItem>> all = catalogue::load_all(kind, fetch, report);
            if (!all) {
                return Result<WholeListAnswer>(all.error());
            }
            WholeListAnswer answer{.items = std::move(all.value())};
            if (kind == ListKind::Collection) {
                // Loaded before any folder was shown: their names are read too, so the copy never holds a
                // blank folder name.
                std::vector<CollectionFolder> folders = target.folders;
                if (folders.empty()) {
                    auto read = fetch_collection_folders(client, target.user, context.token);
                    if (!read) {
                        return Result<WholeListAnswer>(read.error());
                    }
                    folders = std::move(read.value());
                }
                catalogue::assign_folder_names(answer.items, folders);
            }
            if (store) {
                answer.stored = store->replace_list(
                    catalogue::ListKey{.user = target.user, .kind = kind, .folder_id = target.folder_id},
                    answer.items, now_seconds);
            }
            answer.ownership = read_ownership(context);
            return Result<WholeListAnswer>(std::move(answer));
        },
        [kind, target](App& app, Result<WholeListAnswer> answer) {
            if (!answer) {
                show_error(app, answer.error());
                return;
            }
            const std::size_t count = answer->items.size();
            show_entries(app, kind, std::move(answer->items), false, target);
            // Every page read: nothing more to load, and a reload after a change reads as many pages again.
            const Pagination whole = whole_list_pagination(count);
            if (auto state = app.state.write()) {
                (kind == ListKind::Collection ? state->collection.pagination : state->wantlist.pagination) =
                    whole;
                state->ownership = std::move(answer->ownership);
            }
            reword_owned_lines(app);
            std::string status = ui_format(app,
                                           kind == ListKind::Collection ? "StatusCollectionLoadedTemplate"
                                                                        : "StatusWantlistLoadedTemplate",
                                           {std::to_string(count)});
            if (!answer->stored) {
                status += " " + ui_text(app, "CatalogueStoreFailedMessage");
            }
            set_status(app, with_filter_count(app, kind, status));
        });
}

Pagination whole_list_pagination(std::size_t entries) {
    const auto count = static_cast<std::int64_t>(entries);
    const std::int64_t pages = (count + catalogue::kLoadPageSize - 1) / catalogue::kLoadPageSize;
    return Pagination{
        .page = pages, .pages = pages, .per_page = catalogue::kLoadPageSize, .items = count, .next_url = {}};
}

std::optional<std::vector<CatalogueItem>> refreshed_copy(
    const std::shared_ptr<catalogue::CatalogueStore>& store, const DiscogsClient& client,
    const AccessToken& token, const catalogue::ListKey& key) {
    if (!store) {
        return std::nullopt;
    }
    auto keys = store->read_keys(key);
    if (!keys || !keys->has_value()) {
        return std::nullopt;
    }
    const catalogue::PageFetcher fetch_newest = [&](std::int64_t page) {
        return key.kind == ListKind::Collection
                   ? catalogue::fetch_collection_page(client, key.user, key.folder_id, page,
                                                      catalogue::PageOrder::NewestFirst, token)
                   : catalogue::fetch_wantlist_page_items(client, key.user, page,
                                                          catalogue::PageOrder::NewestFirst, token);
    };
    auto outcome = catalogue::refresh(key.kind, **keys, fetch_newest);
    if (!outcome || !outcome->whole) {
        return std::nullopt;
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (!outcome->added.empty() && !store->add_newest(key, outcome->added, now)) {
        return std::nullopt;
    }
    auto list = store->read_list(key);
    if (!list || !list->has_value()) {
        return std::nullopt;
    }
    return std::move((*list)->items);
}

void update_copy(const std::shared_ptr<catalogue::CatalogueStore>& store, const std::string& user,
                 ListKind kind, std::int64_t key, const std::function<void(CatalogueItem&)>& edit) {
    if (!store) {
        return;
    }
    auto all = store->read_all(user, kind);
    if (!all) {
        return;
    }
    for (CatalogueItem& item : all.value()) {
        if (catalogue::item_key(kind, item) != key) {
            continue;
        }
        std::optional<CatalogueItem> after;
        if (edit) {
            edit(item);
            after = item;
        }
        (void)store->apply_change(user, kind, key, after);
        return;
    }
}

}  // namespace cw
