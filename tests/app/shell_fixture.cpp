#include "shell_fixture.hpp"

#include "core/settings/base64.hpp"

namespace cw::test {

void ShellTest::write_settings_with_token(const std::string& token, const std::string& members) {
    auto blob = platform.protector.protect(token);
    ASSERT_TRUE(blob);
    std::string json = "{\"encrypted_token\": \"" + base64_encode(*blob) + "\"";
    if (!members.empty()) {
        json += ", " + members;
    }
    // Off unless a test turns them on: the background check of the local copy reads whole lists after a
    // refresh (the tests of other things count their requests without it), and the question before a removal
    // has tests of its own.
    for (const std::string member : {"keep_copy_fresh", "ask_before_removing"}) {
        if (members.find('"' + member + '"') == std::string::npos) {
            json += ", \"" + member + "\": false";
        }
    }
    json += "}";
    platform.write_settings(json);
}

std::size_t ShellTest::requests_to(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) {
        if (request.path == path) {
            ++count;
        }
    }
    return count;
}

std::string search_answer(const std::string& results_json) {
    return R"({"pagination": {"page": 1, "pages": 1, "per_page": 50, "items": 1, "urls": {}}, "results": [)" +
           results_json + "]}";
}

std::string hit(std::int64_t id, const std::string& type, const std::string& title,
                const std::string& extra) {
    std::string json = "{\"id\": " + std::to_string(id) + ", \"type\": \"" + type + "\", \"title\": \"" +
                       title + "\", \"uri\": \"/" + type + "/" + std::to_string(id) +
                       "\", \"resource_url\": \"https://api.discogs.com/" + type + "s/" + std::to_string(id) +
                       "\"";
    if (!extra.empty()) {
        json += ", " + extra;
    }
    return json + "}";
}

}  // namespace cw::test
