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

// The list shown is `target`'s, read as far as `read` says, so that a load cut short is known as partial.
void keep_paging(App& app, const OwnList& list, const catalogue::ListKey& target, const Pagination& read) {
    if (auto state = app.state.write()) {
        OwnListState& slice = list.slice.write(*state);
        slice.pagination = read;
        slice.owner = target.user;
        slice.folder = target.folder_id;
    }
}

// Puts `items` into the page's list (after what it holds when appending), keeping the line selected.
void show_entries(App& app, const OwnList& list, std::vector<CatalogueItem> items, ShowMode mode,
                  const catalogue::ListKey& target, const Pagination& read) {
    keep_paging(app, list, target, read);
    show_records(app, list, std::move(items), mode, place_in_list(app, list));
}

// A long read's progress is said at its start and then at most this often; between, the status bar follows
// each page quietly, and "Still working" quotes the page reached.
constexpr std::chrono::seconds kProgressSaidEvery{10};

void show_progress(App& app, const std::string& text) {
    if (!app.activity) {
        return;
    }
    app.activity->progress = text;
    const auto now = app.platform.now();
    if (!app.activity->progress_said || now - *app.activity->progress_said >= kProgressSaidEvery) {
        app.activity->progress_said = now;
        set_status(app, text);
        return;
    }
    show_status_quietly(app, text);
}

// The list shown is `target`'s, read page by page and not whole.
struct PartialList {
    std::size_t loaded = 0;
    std::int64_t total = 0;
    std::int64_t pages_read = 0;
    std::int64_t pages = 0;
    std::vector<CatalogueItem> entries = {};
};

// An error's text ends as a sentence, so that the count after it reads as one.
std::string as_sentence(std::string text) {
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') {
        text += '.';
    }
    return text;
}

// The pages a Load all of `target` cut short kept in the copy; none when there are none or the copy fails.
std::optional<catalogue::PartialRead> kept_partial_read(
    const std::shared_ptr<catalogue::CatalogueStore>& store, const catalogue::ListKey& target) {
    if (!store) {
        return std::nullopt;
    }
    auto kept = store->read_partial(target);
    if (!kept || !*kept || (*kept)->pages_read < 1) {
        return std::nullopt;
    }
    return std::move(**kept);
}

std::optional<PartialList> partial_list(App& app, const OwnList& list, const catalogue::ListKey& target,
                                        bool with_entries = false) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    const OwnListState& slice = list.slice.read(*state);
    if (!text::ascii_iequals(slice.owner, target.user) || slice.folder != target.folder_id ||
        !has_more_pages(slice.pagination) || slice.pagination->per_page != catalogue::kLoadPageSize) {
        return std::nullopt;
    }
    PartialList partial{.loaded = slice.view.records.size(),
                        .total = slice.pagination->items,
                        .pages_read = slice.pagination->page,
                        .pages = slice.pagination->pages};
    if (with_entries) {
        partial.entries = slice.view.records;
    }
    return partial;
}

// What a Load all hands back: the whole list, and whether the local copy took it.
struct WholeListAnswer {
    std::vector<CatalogueItem> items;
    Result<void> stored = success();
    // Read again so that search hits and related lines say what the user now owns.
    OwnershipSnapshot ownership = {};
};

// Reads again each entry of `key`'s list whose change got no answer and puts the copy in step with what the
// service holds; false when one could not be read, so that the copy is not trusted this time.
bool settle_unsure(catalogue::CatalogueStore& store, const DiscogsClient& client, const AccessToken& token,
                   const OwnList& list, const catalogue::ListKey& key) {
    auto marks = store.read_unsure(key.user, key.kind);
    if (!marks) {
        return false;
    }
    if (marks->empty()) {
        return true;
    }
    auto copy = store.read_all(key.user, key.kind);
    if (!copy) {
        return false;
    }
    const catalogue::ListKey newest{.user = key.user, .kind = key.kind, .folder_id = 0};
    const catalogue::PageFetcher fetch_newest = [&](std::int64_t page) {
        return list.read_page(client, newest, page, catalogue::PageOrder::NewestFirst, token);
    };
    for (const catalogue::UnsureEntry& mark : *marks) {
        const catalogue::EntryToRead entry{
            .key = mark.key, .release_id = mark.release_id, .added_seconds = mark.added_seconds};
        auto now = catalogue::read_entry_again(
            key.kind, entry, *copy,
            [&] { return catalogue::fetch_release_instances(client, key.user, mark.release_id, token); },
            fetch_newest, [&] { return fetch_collection_folders(client, key.user, token); });
        if (!now || !store.apply_change(key.user, key.kind, mark.key, *now) ||
            !store.clear_unsure(key.user, key.kind, mark.key)) {
            return false;
        }
    }
    return true;
}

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

std::optional<std::int64_t> partial_list_total(App& app, const OwnList& list) {
    const std::optional<PartialList> partial = partial_list(app, list, whole_list_target(app, list));
    return partial ? std::optional<std::int64_t>(partial->total) : std::nullopt;
}

void load_whole_list(App& app, const OwnList& list) {
    const catalogue::ListKey target = whole_list_target(app, list);
    if (text::is_blank(target.user)) {
        set_status(app, ui_text(app, list.texts.user_missing));
        return;
    }
    // A list read in part (Load more, a Load all cut short) goes on from the first page not read.
    std::optional<PartialList> partial = partial_list(app, list, target, true);
    // The start is said with the real number of pages: at once when the list read in part knows it, else
    // with the first page's answer.
    const bool pages_known = partial.has_value();
    const std::string first_progress =
        pages_known
            ? catalogue::load_progress_text(list.kind, partial->pages_read + 1, partial->pages, ui_words(app))
            : ui_text(app, "StatusLoading");
    if (!begin_activity(app, first_progress, pages_known ? Progress::Said : Progress::Silent)) {
        return;
    }
    if (pages_known) {
        app.activity->progress_said = app.platform.now();
    }
    // A cancel says what is kept.
    app.activity->cancelled_text = [&list, target](App& app) {
        const std::optional<PartialList> kept = partial_list(app, list, target);
        return kept ? ui_format_count(app, "StatusCancelledPartialTemplate", kept->total,
                                      {std::to_string(kept->loaded), std::to_string(kept->total)})
                    : std::string();
    };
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
    std::optional<catalogue::PartialRead> shown;
    if (partial) {
        shown = catalogue::PartialRead{.items = std::move(partial->entries),
                                       .pages_read = partial->pages_read,
                                       .pages = partial->pages,
                                       .total = partial->total};
    }
    run_step(
        app,
        [context = request_context(app), &list, target, store, pacer, now_seconds, post, finish,
         shown = std::move(shown)]() mutable {
            DiscogsClient paced = context.client;
            paced.pace_with(pacer);
            const DiscogsClient client =
                paced.reporting_waits([post, words = context.words](std::chrono::seconds s) {
                    post([text = catalogue::rate_limit_wait_text(s.count(), words)](App& app) {
                        set_status(app, text);
                    });
                });
            // A page read ahead to check a kept partial read is not asked for again.
            std::optional<Result<Paged<CatalogueItem>>> read_ahead;
            std::int64_t read_ahead_page = 0;
            const catalogue::PageFetcher fetch = [&](std::int64_t page) {
                if (read_ahead && page == read_ahead_page) {
                    Result<Paged<CatalogueItem>> read = std::move(*read_ahead);
                    read_ahead.reset();
                    return read;
                }
                return list.read_page(client, target, page, catalogue::PageOrder::Service, context.token);
            };
            std::vector<CatalogueItem> already;
            std::int64_t first_page = 1;
            if (shown) {
                // The pages the list shows go on; they are kept as a partial read from now on.
                if (store) {
                    (void)store->keep_pages(target, shown->items, shown->pages_read, shown->pages,
                                            shown->total, true);
                }
                first_page = shown->pages_read + 1;
                already = std::move(shown->items);
            } else if (std::optional<catalogue::PartialRead> kept = kept_partial_read(store, target)) {
                // A Load all cut short in an earlier run goes on, unless the service's count says the list
                // changed meanwhile (then the pages would not line up).
                const std::int64_t next_page = kept->pages_read + 1;
                auto next =
                    list.read_page(client, target, next_page, catalogue::PageOrder::Service, context.token);
                if (!next) {
                    return Result<WholeListAnswer>(next.error());
                }
                if (next->pagination && next->pagination->items == kept->total) {
                    const Pagination read{.page = kept->pages_read,
                                          .pages = kept->pages,
                                          .per_page = catalogue::kLoadPageSize,
                                          .items = kept->total,
                                          .next_url = {}};
                    post([&list, target, read, items = kept->items](App& app) {
                        show_entries(app, list, items, ShowMode::Replace, target, read);
                    });
                    first_page = next_page;
                    already = std::move(kept->items);
                    read_ahead = std::move(next);
                    read_ahead_page = next_page;
                }
            }
            const catalogue::PageReport report = [&](std::int64_t page, std::int64_t pages,
                                                     std::int64_t total,
                                                     const std::vector<CatalogueItem>& items) {
                if (store) {
                    (void)store->keep_pages(target, items, page, pages, total, page == 1);
                }
                const Pagination read{.page = page,
                                      .pages = pages,
                                      .per_page = catalogue::kLoadPageSize,
                                      .items = total,
                                      .next_url = {}};
                post([&list, target, read, items,
                      text = catalogue::load_progress_text(list.kind, page, pages, context.words)](App& app) {
                    show_entries(app, list, items, read.page > 1 ? ShowMode::Append : ShowMode::Replace,
                                 target, read);
                    show_progress(app, text);
                });
            };
            Result<std::vector<CatalogueItem>> all =
                catalogue::load_all(list.kind, fetch, report, std::move(already), first_page);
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
                // The pages that arrived stay, with their paging: Load more and Load all go on from there.
                const std::optional<PartialList> partial = partial_list(app, list, target);
                if (!partial) {
                    show_error(app, answer.error());
                    return;
                }
                set_status(app, ui_format_count(
                                    app, "StatusStoppedPartialTemplate", partial->total,
                                    {std::to_string(partial->pages_read + 1), std::to_string(partial->pages),
                                     as_sentence(error_text(app, answer.error())),
                                     std::to_string(partial->loaded), std::to_string(partial->total)}));
                return;
            }
            const std::size_t count = answer->items.size();
            // Every page read: nothing more to load, and a reload after a change reads as many pages again.
            // The pages are shown already: only what the end of the read changed in them is set again.
            keep_paging(app, list, target, whole_list_pagination(count));
            update_records(app, list, std::move(answer->items));
            if (auto state = app.state.write()) {
                state->ownership = std::move(answer->ownership);
            }
            reword_owned_lines(app);
            std::string status = ui_format_count(app, list.texts.loaded, count, {std::to_string(count)});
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

std::optional<catalogue::StoredList> refreshed_copy(const std::shared_ptr<catalogue::CatalogueStore>& store,
                                                    const DiscogsClient& client, const AccessToken& token,
                                                    const OwnList& list, const catalogue::ListKey& key) {
    if (!store || !settle_unsure(*store, client, token, list, key)) {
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
    if (!outcome->added.empty() && !store->add_newest(key, outcome->added)) {
        return std::nullopt;
    }
    auto stored = store->read_list(key);
    if (!stored || !stored->has_value()) {
        return std::nullopt;
    }
    return std::move(**stored);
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
