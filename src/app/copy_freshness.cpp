#include "app/copy_freshness.hpp"

#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

#include "app/list_view.hpp"
#include "app/page.hpp"
#include "app/request_context.hpp"
#include "app/signed_in.hpp"
#include "app/status.hpp"
#include "app/whole_list.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/text/text.hpp"

namespace cw {
namespace {

using catalogue::CatalogueItem;
using catalogue::ListKey;

// What a check found: how many entries differ from the copy, the list as the service holds it now, and when
// the copy had last been read whole.
struct CheckAnswer {
    std::size_t changes = 0;
    std::vector<CatalogueItem> items;
    std::int64_t copy_seconds = 0;
};

bool same_list(const ListKey& a, const ListKey& b) {
    return a.kind == b.kind && a.folder_id == b.folder_id && text::ascii_iequals(a.user, b.user);
}

std::int64_t seconds_of(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// "2026-12-15", the user's local date: a date every language reads alike.
std::string date_text(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) {
        return {};
    }
    return text;
}

// On the background thread: reads the whole list again and puts it in the copy, unless the copy moved
// meanwhile (a change of the user's, a Load all). None when nothing is to be said or shown.
std::optional<CheckAnswer> check_list(const RequestContext& context, const OwnList& list, const ListKey& key,
                                      catalogue::CatalogueStore& store,
                                      const std::shared_ptr<RatePacer>& pacer, const WholeListFinish& finish,
                                      std::int64_t now_seconds) {
    auto copy = store.read_list(key);
    if (!copy || !*copy) {
        return std::nullopt;
    }
    DiscogsClient paced = context.client;
    paced.pace_with(pacer);
    const DiscogsClient client = paced.in_background();
    const catalogue::PageFetcher fetch = [&](std::int64_t page) {
        return list.read_page(client, key, page, catalogue::PageOrder::Service, context.token);
    };
    auto all = catalogue::load_all(key.kind, fetch, nullptr);
    if (!all || (finish && !finish(client, context.token, key.user, all.value()))) {
        return std::nullopt;
    }
    const std::size_t changes = catalogue::count_changes(key.kind, (*copy)->items, all.value());
    auto taken = store.replace_if_unchanged(key, (*copy)->items, all.value(), now_seconds);
    if (!taken || !*taken) {
        return std::nullopt;
    }
    return CheckAnswer{
        .changes = changes, .items = std::move(all.value()), .copy_seconds = (*copy)->saved_seconds};
}

// On the window's thread: the changes go into the list when the page shows it whole and the user's activity
// is not filling it, and the user hears how many there were.
void take_changes(App& app, const OwnList& list, const ListKey& key, CheckAnswer answer) {
    if (answer.changes == 0) {
        return;
    }
    bool shown = false;
    if (auto state = app.state.read()) {
        const OwnListState& slice = list.slice.read(*state);
        shown = text::ascii_iequals(slice.owner, key.user) && slice.folder == key.folder_id &&
                slice.pagination && !has_more_pages(slice.pagination);
    }
    if (shown && !app.activity) {
        const Pagination whole = whole_list_pagination(answer.items.size());
        if (auto state = app.state.write()) {
            list.slice.write(*state).pagination = whole;
        }
        update_records(app, list, std::move(answer.items));
    }
    const std::string date = date_text(answer.copy_seconds);
    set_status(app, ui_format_count(app, "StatusCopyChangedTemplate", answer.changes,
                                    {std::to_string(answer.changes), date}));
}

void forget_check(App& app, const ListKey& key) {
    std::erase_if(app.background_checks, [&](const ListKey& queued) { return same_list(queued, key); });
}

const OwnList* own_list_of(catalogue::ListKind kind) {
    for (const PageDescription* page : pages()) {
        if (page->own_list && page->own_list->kind == kind) {
            return page->own_list;
        }
    }
    return nullptr;
}

// Runs `job` on the background thread and hands its answer to `finish` on the window's thread, unless the
// program closed meanwhile.
template <class Job, class Finish>
void in_background(App& app, Job job, Finish finish) {
    std::weak_ptr<const bool> alive = app.alive;
    App* target = &app;
    Toolkit* ui = &app.ui;
    app.background.submit(std::make_shared<JobFlags>(), [job = std::move(job), finish = std::move(finish),
                                                         alive, target, ui]() mutable {
        auto answer = job();
        ui->post([finish = std::move(finish), answer = std::move(answer), alive, target]() mutable {
            if (!alive.expired()) {
                finish(*target, std::move(answer));
            }
        });
    });
}

// The copy to keep fresh, with the pacer its reads share; no copy when the setting is off.
struct FreshnessTools {
    std::shared_ptr<catalogue::CatalogueStore> store;
    std::shared_ptr<RatePacer> pacer;
};
FreshnessTools freshness_tools(App& app) {
    auto state = app.state.read();
    if (!state || !state->settings_store.settings().keep_copy_fresh) {
        return {};
    }
    return {.store = state->catalogue, .pacer = state->pacer};
}

}  // namespace

void check_copy_in_background(App& app, const OwnList& list, const ListKey& key) {
    FreshnessTools tools = freshness_tools(app);
    if (!tools.store || text::is_blank(key.user)) {
        return;
    }
    for (const ListKey& queued : app.background_checks) {
        if (same_list(queued, key)) {
            return;
        }
    }
    app.background_checks.push_back(key);
    const WholeListFinish finish = list.finish_whole ? list.finish_whole(app) : WholeListFinish();
    in_background(
        app,
        [context = request_context(app), &list, key, store = tools.store, pacer = tools.pacer, finish,
         now_seconds = seconds_of(app.platform.now())] {
            return check_list(context, list, key, *store, pacer, finish, now_seconds);
        },
        [&list, key](App& app, std::optional<CheckAnswer> answer) {
            forget_check(app, key);
            if (answer) {
                take_changes(app, list, key, std::move(*answer));
            }
        });
}

void check_old_copies(App& app) {
    const std::string user = signed_in_user(app);
    const std::shared_ptr<catalogue::CatalogueStore> store = freshness_tools(app).store;
    if (!store || text::is_blank(user)) {
        return;
    }
    // The copy is read off the window's thread, as every other use of it is.
    in_background(
        app,
        [store, user, old_before = seconds_of(app.platform.now()) - kCopyFreshSeconds] {
            std::vector<ListKey> old;
            if (auto lists = store->read_list_times(user)) {
                for (const auto& [key, saved] : lists.value()) {
                    if (saved < old_before) {
                        old.push_back(key);
                    }
                }
            }
            return old;
        },
        [](App& app, std::vector<ListKey> old) {
            for (const ListKey& key : old) {
                if (const OwnList* list = own_list_of(key.kind)) {
                    check_copy_in_background(app, *list, key);
                }
            }
        });
}

std::string copy_age_text(App& app, std::int64_t saved_seconds) {
    if (seconds_of(app.platform.now()) - saved_seconds <= kCopyFreshSeconds) {
        return {};
    }
    return ui_format(app, "StatusCopyAgeTemplate", {date_text(saved_seconds)});
}

}  // namespace cw
