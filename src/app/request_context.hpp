#pragma once

#include <memory>
#include <string>

#include "app/app.hpp"

namespace cw {

// What a request job needs from the state, copied so that the job never touches it: the client (copies share
// its connections) and the token of the signed-in user.
struct RequestContext {
    DiscogsClient client;
    AccessToken token;
    // The words of the active language, for texts the core composes.
    Localizer words;
    // The local copy, which a change the service took is applied to.
    std::shared_ptr<catalogue::CatalogueStore> catalogue = {};
    // The signed-in user's name; empty when nobody is signed in.
    std::string user = {};
};
RequestContext request_context(App& app);

}  // namespace cw
