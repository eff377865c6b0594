#pragma once

// The analytics session identity kept in the preferences: device and
// install ids, the first launch time and the session count, updated at
// every start. The ids are random and made only while analytics or crash
// diagnostics is switched on; nothing identifies the device otherwise.

#include <cstdint>
#include <functional>
#include <string>

#include "app/config/app_prefs.hpp"

namespace quorvexia::app::session {

// A random version-4 UUID in its 36-character lower-case form, or an empty
// text when the random source fails.
std::string random_uuid();

// Updates `prefs` for a new start at `now_unix` (seconds since the epoch).
void update_identity(AppPrefs& prefs, std::int64_t now_unix,
                     const std::function<std::string()>& new_uuid = random_uuid);

}  // namespace quorvexia::app::session
