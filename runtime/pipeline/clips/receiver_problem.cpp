// The error text a laser-stream receiver gives the clip it feeds.
#include <fmt/format.h>

#include "runtime/pipeline/services.hpp"

namespace quorvexia::runtime {

std::optional<std::string> laser_receiver_problem(const std::optional<LaserReceiverStatus>& status) {
  if (!status) return std::nullopt;
  if (status->error) return fmt::format("Laser receiver error: {}", *status->error);
  if (status->last_packet_age) {
    if (*status->last_packet_age <= std::chrono::milliseconds(300)) return std::nullopt;
    return std::string("Laser receiver: sender stalled");
  }
  if (!status->sender_seen) return std::nullopt;
  return std::string("Laser receiver: sender stalled");
}

}  // namespace quorvexia::runtime
