/*
 * Copies what a background request needs out of the application state under one read, so the job
 * can run without touching the state.
 */
#include "app/request_context.hpp"

namespace cw {

RequestContext request_context(App& app) {
    auto state = app.state.read();
    if (!state) {
        // With no readable state: a fresh client on the configured base address, no token and
        // English words.
        return RequestContext{.client = DiscogsClient(app.endpoints.api_base_url),
                              .token = std::nullopt,
                              .words = Localizer("en")};
    }
    return RequestContext{.client = state->client,
                          .token = state->session_token,
                          .words = state->localizer,
                          .catalogue = state->catalogue,
                          .user = state->signed_in_user};
}

}  // namespace cw
