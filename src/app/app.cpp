/*
 * Builds the production endpoints and wraps reads of the shared state for localized text. Each
 * helper reads the state cell and falls back when the read yields nothing. The token helper then
 * returns none, the text helpers return the key itself, and ui_words returns an English Localizer.
 */
#include "app/app.hpp"

#include "core/client/product.hpp"

namespace cw {

Endpoints default_endpoints() {
    return Endpoints{std::string(kDiscogsApiBaseUrl), std::string(kDiscogsWebOrigin),
                     product::default_manifest_url()};
}

std::optional<std::string> stored_token(App& app) {
    auto state = app.state.read();
    if (!state) {
        return std::nullopt;
    }
    return state->session_token;
}

std::string ui_text(App& app, std::string_view key) {
    auto state = app.state.read();
    if (!state) {
        return std::string(key);
    }
    return state->localizer.text(key);
}

std::string ui_caption(App& app, std::string_view key) {
    auto state = app.state.read();
    if (!state) {
        return std::string(key);
    }
    return state->localizer.caption(key);
}

Localizer ui_words(App& app) {
    auto state = app.state.read();
    // A copy is returned, so callers can word texts after this read of the state has ended.
    return state ? state->localizer : Localizer("en");
}

std::string ui_format(App& app, std::string_view key, const std::vector<std::string>& args) {
    auto state = app.state.read();
    if (!state) {
        return std::string(key);
    }
    return state->localizer.format(key, args);
}

std::string ui_format_count(App& app, std::string_view key, std::uint64_t count,
                            const std::vector<std::string>& args) {
    auto state = app.state.read();
    if (!state) {
        return std::string(key);
    }
    return state->localizer.format_count(key, count, args);
}

}  // namespace cw
