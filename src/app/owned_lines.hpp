#pragma once

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/request_context.hpp"
#include "core/text/text.hpp"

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

// Rewrites the lines of a list of search hits or related items (`hits` of the state) in the active language,
// with what the user owns; the line selected stays.
void reword_hits(App& app, ControlId list, const std::vector<SearchResult>& (*hits)(const AppState&));

// Whether a search hit or related line is a release (only a release can be added to a list).
inline bool is_release(const SearchResult& result) {
    return text::ascii_iequals(result.type_label, "release");
}

}  // namespace cw
