// The user's waits on a real link: the real client talks to the TLS fake service through a relay that delays
// every byte by half a round trip (and a new connection by one), for the requests behind a search, opening
// an entity with its related list, a collection refresh and a change with its refresh. "Before" gives every
// request a client of its own (a new connection and TLS handshake each time, as when nothing was shared);
// "after" is one client for the whole session, as the program has it. Then a Load all of a 2,000-item folder
// by a paced client, against a service that refuses more than 60 requests a minute. With "background", only a
// background check of an unchanged 10,000-item copy while the user reads every two seconds (about 5 minutes).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answers.hpp"
#include "core/catalogue/list_loading.hpp"
#include "core/client/collection.hpp"
#include "core/client/entities.hpp"
#include "core/client/related.hpp"
#include "core/client/search.hpp"
#include "latency_proxy.hpp"
#include "support/fake_service.hpp"
#include "support/scoped_environment.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using cw::DiscogsClient;
using cw::test::FakeService;
using cw::test::json_answer;

const cw::AccessToken kToken = std::string("benchtoken");
constexpr const char* kUser = "listener";

void answer_like_the_service(FakeService& service) {
    const std::string search = cw::bench::search_answer(50);
    const std::string versions = cw::bench::search_answer(50);
    const std::string master = cw::bench::release_answer(30);
    const std::string items = cw::bench::collection_page(100);
    const std::string base = std::string("/users/") + kUser + "/collection";
    service.answer("GET", "/database/search", json_answer(search));
    service.answer("GET", "/masters/77", json_answer(master));
    service.answer("GET", "/masters/77/versions", json_answer(versions));
    service.answer("GET", base + "/folders",
                   json_answer(R"({"folders": [{"id": 0, "name": "All", "count": 100},)"
                               R"( {"id": 1, "name": "Uncategorized", "count": 100}]})"));
    service.answer("GET", base + "/fields", json_answer(R"json({"fields": [
        {"id": 1, "name": "Media Condition", "type": "dropdown", "options": ["Mint (M)", "Good (G)"],
         "position": 1, "public": true},
        {"id": 3, "name": "Notes", "type": "textarea", "position": 3, "public": false}]})json"));
    service.answer("GET", base + "/value",
                   json_answer(R"({"minimum": "€1,210.00", "median": "€2,480.50", "maximum": "€4,900.00"})"));
    service.answer("GET", base + "/folders/0/releases", json_answer(items));
    cw::test::CannedAnswer no_content;
    no_content.status = 204;
    service.answer("POST", base + "/folders/1/releases/2000001/instances/90000001", no_content);
}

// Hands out the client for each request: the same one, or a new one every time.
class Clients {
  public:
    Clients(std::string base_url, cw::http::Limits limits, bool shared)
        : base_url_(std::move(base_url)), limits_(std::move(limits)), shared_(shared) {}
    const DiscogsClient& next() {
        if (!shared_ || !client_)
            client_.emplace(base_url_, limits_);
        return *client_;
    }

  private:
    std::string base_url_;
    cw::http::Limits limits_;
    bool shared_;
    std::optional<DiscogsClient> client_;
};

bool refresh_collection(Clients& clients) {
    return cw::fetch_collection_folders(clients.next(), kUser, kToken).ok() &&
           cw::fetch_collection_fields(clients.next(), kUser, kToken).ok() &&
           cw::fetch_collection_value(clients.next(), kUser, kToken).ok() &&
           cw::fetch_folder_items(clients.next(), kUser, 0, kToken).ok();
}

struct Step {
    const char* name;
    int requests;
    std::function<bool(Clients&)> run;
};

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {"search", 1,
         [](Clients& c) { return cw::search(c.next(), "static rooms", cw::SearchMode::All, kToken).ok(); }},
        {"open entity + related list", 2,
         [](Clients& c) {
             static const cw::Localizer english{"en"};
             auto master = cw::fetch_master(c.next(), 77, kToken, english);
             return master.ok() && cw::fetch_related_items(c.next(), master->related_path, kToken).ok() &&
                    !master->related_path.empty();
         }},
        {"collection refresh", 4, [](Clients& c) { return refresh_collection(c); }},
        {"change + refresh", 5,
         [](Clients& c) {
             return cw::update_collection_instance(c.next(), kUser, 1, 2000001, 90000001, 4, std::nullopt,
                                                   kToken)
                        .ok() &&
                    refresh_collection(c);
         }},
    };
    return all;
}

struct Measure {
    double millis = 0;
    size_t connections = 0;
    size_t handshakes = 0;
};

// One session: every step once, in order, on fresh connections; the figures of each step.
std::vector<Measure> run_session(FakeService& service, cw::bench::LatencyProxy& proxy, bool shared) {
    Clients clients("https://127.0.0.1:" + std::to_string(proxy.port()) + "/",
                    cw::http::Limits{.trusted_certificates = service.certificate_file()}, shared);
    std::vector<Measure> measures;
    for (const Step& step : steps()) {
        size_t connections = service.connection_count();
        size_t handshakes = service.handshake_count();
        Clock::time_point start = Clock::now();
        if (!step.run(clients)) {
            std::fprintf(stderr, "step failed: %s\n", step.name);
            std::exit(1);
        }
        Measure m;
        m.millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        m.connections = service.connection_count() - connections;
        m.handshakes = service.handshake_count() - handshakes;
        measures.push_back(m);
    }
    return measures;
}

// The service's count of requests over a moving minute, as Discogs keeps it: the 61st is refused.
struct RateWindow {
    std::mutex mutex;
    std::deque<Clock::time_point> counted;
    int requests = 0;
    int refused = 0;

    cw::test::CannedAnswer count(const std::function<cw::test::CannedAnswer()>& answer_of) {
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        while (!counted.empty() && now - counted.front() >= 60s)
            counted.pop_front();
        ++requests;
        cw::test::CannedAnswer answer;
        if (counted.size() >= 60) {
            ++refused;
            answer = json_answer(R"({"message": "You are making requests too quickly."})", 429);
            answer.headers = {{"Retry-After", "5"}};
        } else {
            counted.push_back(now);
            answer = answer_of();
        }
        const auto used = static_cast<int>(counted.size());
        answer.headers.push_back({"X-Discogs-Ratelimit", "60"});
        answer.headers.push_back({"X-Discogs-Ratelimit-Used", std::to_string(used)});
        answer.headers.push_back({"X-Discogs-Ratelimit-Remaining", std::to_string(60 - used)});
        return answer;
    }
};

// The user's folder `folder` of `count` items, "Record 0" on, answered through the counting `window`.
void answer_folder(FakeService& service, const std::shared_ptr<RateWindow>& window, int folder, int count) {
    auto page = cw::test::paged_answer("releases", count, [folder](int i) {
        return nlohmann::json{
            {"id", 10 + i},
            {"instance_id", 1 + i},
            {"folder_id", folder},
            {"basic_information", {{"id", 10 + i}, {"title", "Record " + std::to_string(i)}}}};
    });
    service.answer(
        "GET", std::string("/users/") + kUser + "/collection/folders/" + std::to_string(folder) + "/releases",
        [window, page](const cw::test::RecordedRequest& request) {
            return window->count([&] { return page(request); });
        });
}

// Load all of a 2,000-item folder (20 pages of 100) by a paced client. The service counts the folder's
// requests over a moving minute as Discogs does, says so in its rate-limit headers and refuses the 61st.
void load_all_paced(FakeService& service, cw::bench::LatencyProxy& proxy, std::chrono::milliseconds rtt) {
    auto window = std::make_shared<RateWindow>();
    answer_folder(service, window, 5, 2000);
    DiscogsClient client("https://127.0.0.1:" + std::to_string(proxy.port()) + "/",
                         cw::http::Limits{.trusted_certificates = service.certificate_file()});
    client.pace_with(std::make_shared<cw::RatePacer>());
    const Clock::time_point start = Clock::now();
    auto all =
        cw::catalogue::load_all(cw::catalogue::ListKind::Collection,
                                [&](std::int64_t number) {
                                    return cw::catalogue::fetch_collection_page(
                                        client, kUser, 5, number, cw::catalogue::PageOrder::Service, kToken);
                                },
                                {});
    const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!all) {
        std::fprintf(stderr, "load all failed: %s\n", all.error().full_text().c_str());
        std::exit(1);
    }
    std::printf("| %lld ms | %zu | %d | %d | %.0f | %.1f |\n", static_cast<long long>(rtt.count()),
                all->size(), window->requests, window->refused, millis,
                millis / static_cast<double>(rtt.count()));
}

// The background check of an unchanged 10,000-item copy (100 pages) by a client paced as the program's
// background is, while the user reads every two seconds through a client that shares its pacer. The user's
// reads are timed before the check (alone) and during it.
void background_pass(FakeService& service, cw::bench::LatencyProxy& proxy, std::chrono::milliseconds rtt) {
    auto window = std::make_shared<RateWindow>();
    answer_folder(service, window, 6, 10000);
    service.answer("GET", "/artists/9", [window](const cw::test::RecordedRequest&) {
        return window->count([] { return json_answer(R"({"id": 9, "name": "Night Shift"})"); });
    });
    DiscogsClient client("https://127.0.0.1:" + std::to_string(proxy.port()) + "/",
                         cw::http::Limits{.trusted_certificates = service.certificate_file()});
    client.pace_with(std::make_shared<cw::RatePacer>());
    const DiscogsClient background = client.in_background();
    auto user_read = [&] {
        const Clock::time_point start = Clock::now();
        if (auto answer = client.request_json("GET", "artists/9", {}, kToken); !answer) {
            std::fprintf(stderr, "a user read failed: %s\n", answer.error().full_text().c_str());
            std::exit(1);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> alone;
    for (int i = 0; i < 5; ++i)
        alone.push_back(user_read());

    std::atomic<bool> done{false};
    double pass_millis = 0;
    const int requests_before = window->requests;
    std::thread pass([&] {
        const Clock::time_point start = Clock::now();
        auto all = cw::catalogue::load_all(cw::catalogue::ListKind::Collection,
                                           [&](std::int64_t number) {
                                               return cw::catalogue::fetch_collection_page(
                                                   background, kUser, 6, number,
                                                   cw::catalogue::PageOrder::Service, kToken);
                                           },
                                           {});
        pass_millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!all || all->size() != 10000) {
            std::fprintf(stderr, "the background pass failed\n");
            std::exit(1);
        }
        done = true;
    });
    std::vector<double> during;
    while (!done) {
        during.push_back(user_read());
        std::this_thread::sleep_for(2s);
    }
    pass.join();
    std::sort(alone.begin(), alone.end());
    std::sort(during.begin(), during.end());
    std::printf(
        "| %lld ms | %d | %d | %.0f | %.0f | %zu | %.0f | %.0f |\n", static_cast<long long>(rtt.count()),
        window->requests - requests_before - static_cast<int>(during.size()), window->refused,
        pass_millis / 1000, alone[alone.size() / 2], during.size(), during[during.size() / 2], during.back());
}

}  // namespace

int main(int argc, char** argv) {
    cw::test::ScopedEnvironment env;
    env.clear_proxies();
    FakeService service(cw::test::FakeServiceOptions{.tls = true});
    answer_like_the_service(service);
    if (argc > 1 && std::string(argv[1]) == "background") {
        std::printf("A background check of an unchanged 10,000-item copy while the user reads every 2 s\n\n");
        std::printf(
            "| RTT | pages | refused (429) | pass s | user read alone ms (median) | user reads during "
            "| median ms | longest ms |\n|---|---|---|---|---|---|---|---|\n");
        cw::bench::LatencyProxy proxy(service.port(), 150ms);
        background_pass(service, proxy, 150ms);
        return 0;
    }
    int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    std::printf("%d sessions per row, median; round trips = time / RTT\n\n", sessions);
    std::printf(
        "| RTT | client | step | requests | time ms | round trips | connections | TLS handshakes |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (auto rtt : {50ms, 150ms}) {
        cw::bench::LatencyProxy proxy(service.port(), rtt);
        for (bool shared : {false, true}) {
            std::vector<std::vector<Measure>> runs;
            for (int i = 0; i < sessions; ++i)
                runs.push_back(run_session(service, proxy, shared));
            for (size_t s = 0; s < steps().size(); ++s) {
                std::vector<Measure> column;
                for (const auto& run : runs)
                    column.push_back(run[s]);
                std::sort(column.begin(), column.end(),
                          [](const Measure& a, const Measure& b) { return a.millis < b.millis; });
                const Measure& median = column[column.size() / 2];
                std::printf("| %lld ms | %s | %s | %d | %.0f | %.1f | %zu | %zu |\n",
                            static_cast<long long>(rtt.count()), shared ? "after" : "before", steps()[s].name,
                            steps()[s].requests, median.millis,
                            median.millis / static_cast<double>(rtt.count()), median.connections,
                            median.handshakes);
            }
        }
    }

    std::printf("\nLoad all of a 2,000-item folder, paced (the floor is 20 requests)\n\n");
    std::printf(
        "| RTT | items | requests | refused (429) | time ms | round trips |\n|---|---|---|---|---|---|\n");
    cw::bench::LatencyProxy proxy(service.port(), 150ms);
    load_all_paced(service, proxy, 150ms);
    return 0;
}
