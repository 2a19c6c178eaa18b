#pragma once

#include <string>

#include "app/app.hpp"
#include "app/page_support.hpp"

namespace cw {

// "You own this": the lines of search hits and related items and a release's or master's details end with
// what the signed-in user's local copy says about them (see AppState::ownership).

// Reads the signed-in user's stored collection and wantlist (on the worker); empty when nobody is signed
// in, nothing was ever kept whole or the copy cannot be read.
OwnershipSnapshot read_ownership(const RequestContext& context);

// A search hit or related item as its list shows it, ended by what the user owns of it.
std::string owned_line(const SearchResult& item, const AppState& state);

// The Details page's text of the entity shown, ended by what the user owns of it.
std::string shown_details_text(const AppState& state);

// Rewrites the search results, the related list and the details text, after the user signed in or out.
void reword_owned_lines(App& app);

}  // namespace cw
