#pragma once

#include <string>
#include <string_view>

#include "core/localization/localizer.hpp"

namespace cw {

// Discogs' own markup in a free text (a profile, notes) as the plain words a screen reader can read:
// [a=Name] and [l=Name] give Name; [a123], [l123], [r123], [m123] and [a=123]-style ids give "artist 123",
// "label 123", "release 123", "master 123" in the active language; [url=X]text[/url] gives "text (X)" and
// [url]X[/url] gives X; [b], [i], [u], [s] and their closing tags are dropped. Anything else in brackets,
// and a tag that is broken or never closed, stays as written.
std::string plain_markup(std::string_view text, const Localizer& words);

}  // namespace cw
