// The session identity update.

#include "app/host/session_identity.hpp"

#include <array>
#include <limits>

#include "app/auth/sha256.hpp"
#include "app/auth/token.hpp"

namespace quorvexia::app::session {

std::string random_uuid() {
  std::array<std::uint8_t, 16> b{};
  if (!auth::random_bytes(b)) return {};
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  const std::string hex = auth::to_hex(b.data(), b.size());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

void update_identity(AppPrefs& prefs, std::int64_t now_unix, const std::function<std::string()>& new_uuid) {
  const bool device_is_new = !prefs.device_id.has_value();
  if (prefs.analytics_enabled || prefs.crash_diagnostics_enabled) {
    const std::optional<std::string> previous_device = prefs.device_id;
    if (!prefs.device_id) prefs.device_id = new_uuid();
    if (!prefs.install_id) prefs.install_id = previous_device ? *previous_device : new_uuid();
  }
  if (device_is_new && !prefs.first_launch_at) prefs.pending_first_launch = true;
  if (!prefs.first_launch_at) prefs.first_launch_at = now_unix;
  if (prefs.session_count < std::numeric_limits<std::uint32_t>::max()) ++prefs.session_count;
}

}  // namespace quorvexia::app::session
