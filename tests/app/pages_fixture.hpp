#pragma once

#include <array>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "core/localization/localizer.hpp"
#include "shell_fixture.hpp"
#include "support/words.hpp"

namespace cw::test {

// What the service sends for most changes: 204 and no body.
inline CannedAnswer no_content() {
    CannedAnswer answer;
    answer.status = 204;
    answer.body = "";
    return answer;
}

// A refusal as the real service words it: a client error status with a "message".
inline CannedAnswer refusal(int status = 403) {
    return json_answer(R"({"message": "You don't have permission to access this resource."})", status);
}

// A service message in a successful answer: a failure all the same.
inline CannedAnswer service_message() {
    return json_answer(R"({"message": "The requested resource was not found."})");
}
inline constexpr std::string_view kServiceMessageStatus =
    "Error: Discogs API: The requested resource was not found.";

// The shell with a signed-in user "me": a stored token that the identity request accepts at startup.
// A change on one line of a list, the list as the service gives it after the change, and the line then
// selected.
struct PlaceCase {
    std::string name;
    std::size_t selected;
    ControlId action;
    std::vector<std::string_view> after;
    std::size_t expected;
};

// A filter's text and the titles of the lines it leaves, in order.
struct FilterCase {
    std::string query;
    std::vector<std::string> titles;
};

struct ReleaseOfLine {
    std::string_view id, title, web_page;
};

// A choice (`text` empty) or a text the user has entered and not saved.
// A text emptied before saving, with another choice made beside it or none; the statuses heard and the query
// of the request sent (none when empty).
struct EmptiedText {
    std::string text;
    std::optional<std::pair<ControlId, std::size_t>> beside;
    std::vector<std::string> statuses;
    std::string query;
};

struct UnsavedEdit {
    ControlId control;
    std::size_t choice;
    std::string text;
};

class SignedInTest : public ShellTest {
  protected:
    void open_signed_in(const std::string& settings_members = "") {
        write_settings_with_token("tok", settings_members);
        service.answer(
            "GET", "/oauth/identity",
            json_answer(R"({"id": 1, "username": "me", "resource_url": "https://api.discogs.com/users/me",
                                       "consumer_name": "Cratewise"})"));
        open_window();
    }

    // The settings file as JSON; null when there is none.
    nlohmann::json saved_settings() const {
        const std::string text = platform.read_settings();
        return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
    }

    // The status texts written since `mark` (a size of the status history taken earlier).
    std::vector<std::string> statuses_since(std::size_t mark) const {
        const auto& history = ui.text_history_of(ControlId::status_label);
        return std::vector<std::string>(history.begin() + static_cast<std::ptrdiff_t>(mark), history.end());
    }
    std::size_t status_mark() const { return ui.text_history_of(ControlId::status_label).size(); }
};

}  // namespace cw::test
