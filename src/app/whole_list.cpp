#include "app/whole_list.hpp"

#include <chrono>
#include <iterator>

#include "app/activity.hpp"
#include "app/list_view.hpp"
#include "app/owned_lines.hpp"
#include "app/request_context.hpp"
#include "app/reword.hpp"
#include "app/status.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using catalogue::CatalogueItem;

// Puts `items` into the page's list (after what it holds when appending), keeping the line selected.
void show_entries(App& app, const OwnList& list, std::vector<CatalogueItem> items, ShowMode mode,
                  const catalogue::ListKey& target) {
    if (auto state = app.state.write()) {
        OwnListState& slice = list.slice.write(*state);
        slice.pagination = std::nullopt;
        slice.owner = target.user;
        slice.folder = target.folder_id;
    }
    show_records(app, list, std::move(items), mode, place_in_list(app, list));
}

// What a Load all hands back: the whole list, and whether the local copy took it.
struct WholeListAnswer {
    std::vector<CatalogueItem> items;
    Result<void> stored = success();
    // Read again so that search hits and related lines say what the user now owns.
    OwnershipSnapshot ownership = {};
};

}  // namespace

catalogue::ListKey whole_list_target(App& app, const OwnList& list) {
    catalogue::ListKey target{.user = {}, .kind = list.kind, .folder_id = 0};
    if (auto state = app.state.read()) {
        const OwnListState& slice = list.slice.read(*state);
        target.user = slice.owner;
        target.folder_id = slice.folder;
    }
    if (text::is_blank(target.user)) {
        target.user = text::trim(app.ui.text(list.user_input));
        target.folder_id = 0;
    }
    return target;
}

void load_whole_list(App& app, const OwnList& list) {
    const catalogue::ListKey target = whole_list_target(app, list);
    if (text::is_blank(target.user)) {
        set_status(app, ui_text(app, list.texts.user_missing));
        return;
    }
    const std::string first_progress = catalogue::load_progress_text(list.kind, 1, 1, ui_words(app));
    if (!begin_activity(app, first_progress)) {
        return;
    }
    std::shared_ptr<catalogue::CatalogueStore> store;
    std::shared_ptr<RatePacer> pacer;
    if (auto state = app.state.read()) {
        store = state->catalogue;
        pacer = state->pacer;
    }
    const WholeListFinish finish = list.finish_whole ? list.finish_whole(app) : WholeListFinish();
    const std::int64_t now_seconds =
        std::chrono::duration_cast<std::chrono::seconds>(app.platform.now().time_since_epoch()).count();
    WindowPoster post = window_poster(app);
    run_step(
        app,
        [context = request_context(app), &list, target, store, pacer, now_seconds, post, finish] {
            DiscogsClient paced = context.client;
            paced.pace_with(pacer);
            const DiscogsClient client =
                paced.reporting_waits([post, words = context.words](std::chrono::seconds s) {
                    post([text = catalogue::rate_limit_wait_text(s.count(), words)](App& app) {
                        set_status(app, text);
                    });
                });
            const catalogue::PageFetcher fetch = [&](std::int64_t page) {
                return list.read_page(client, target, page, catalogue::PageOrder::Service, context.token);
            };
            const catalogue::PageReport report = [&](std::int64_t page, std::int64_t pages,
                                                     const std::vector<CatalogueItem>& items) {
                post([&list, target, page, items,
                      text = catalogue::load_progress_text(list.kind, page, pages, context.words)](App& app) {
                    show_entries(app, list, items, page > 1 ? ShowMode::Append : ShowMode::Replace, target);
                    set_status(app, text);
                });
            };
            Result<std::vector<CatalogueItem>> all = catalogue::load_all(list.kind, fetch, report);
            if (!all) {
                return Result<WholeListAnswer>(all.error());
            }
            WholeListAnswer answer{.items = std::move(all.value())};
            if (finish) {
                if (auto finished = finish(client, context.token, target.user, answer.items); !finished) {
                    return Result<WholeListAnswer>(finished.error());
                }
            }
            if (store) {
                answer.stored = store->replace_list(target, answer.items, now_seconds);
            }
            answer.ownership = read_ownership(context);
            return Result<WholeListAnswer>(std::move(answer));
        },
        [&list, target](App& app, Result<WholeListAnswer> answer) {
            if (!answer) {
                show_error(app, answer.error());
                return;
            }
            const std::size_t count = answer->items.size();
            show_entries(app, list, std::move(answer->items), ShowMode::Replace, target);
            // Every page read: nothing more to load, and a reload after a change reads as many pages again.
            const Pagination whole = whole_list_pagination(count);
            if (auto state = app.state.write()) {
                list.slice.write(*state).pagination = whole;
                state->ownership = std::move(answer->ownership);
            }
            reword_owned_lines(app);
            std::string status = ui_format(app, list.texts.loaded, {std::to_string(count)});
            if (!answer->stored) {
                status += " " + ui_text(app, "CatalogueStoreFailedMessage");
            }
            set_status(app, with_filter_count(app, list, status));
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
    const AccessToken& token, const OwnList& list, const catalogue::ListKey& key) {
    if (!store) {
        return std::nullopt;
    }
    auto keys = store->read_keys(key);
    if (!keys || !keys->has_value()) {
        return std::nullopt;
    }
    const catalogue::PageFetcher fetch_newest = [&](std::int64_t page) {
        return list.read_page(client, key, page, catalogue::PageOrder::NewestFirst, token);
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
    auto stored = store->read_list(key);
    if (!stored || !stored->has_value()) {
        return std::nullopt;
    }
    return std::move((*stored)->items);
}

void update_copy(const std::shared_ptr<catalogue::CatalogueStore>& store, const std::string& user,
                 catalogue::ListKind kind, std::int64_t key,
                 const std::function<void(CatalogueItem&)>& edit) {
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
