#pragma once

#include <cstdint>
#include <string>

#include "app/app.hpp"
#include "app/own_list.hpp"
#include "core/catalogue/catalogue_item.hpp"

namespace cw {

// A list of the local copy last read whole longer ago than this is old: read again in the background at
// start-up, and said to be old when it is shown.
inline constexpr std::int64_t kCopyFreshSeconds = 24 * 60 * 60;

// Checks `key`'s list in the local copy against the service in the background, beside the user's activity:
// every page is read again, paced to leave the user's requests their room (RatePacer::background_turn), and
// what changed goes to the copy and, when the page shows that list whole, into its lines in place. One short
// text at the end says how many entries changed, only when some did. Nothing happens when the setting is
// off, the copy does not hold the list whole, or a check of it is already on its way. Escape does not stop
// it; closing does, and since the list's last whole read then stays old, the next start reads it again.
void check_copy_in_background(App& app, const OwnList& list, const catalogue::ListKey& key);

// After signing in: checks each of the user's lists that the copy holds and last read whole more than a day
// ago.
void check_old_copies(App& app);

// "The local copy was last read whole on 2026-12-15." when `saved_seconds` is more than a day before now;
// else empty.
std::string copy_age_text(App& app, std::int64_t saved_seconds);

}  // namespace cw
