// Parking and disarming every session at once, for the show thread's
// failure path.
#include "runtime/dac/connection.hpp"
#include "runtime/dac/submission.hpp"

namespace quorvexia::runtime::dac {

void DacManager::park_and_disarm_all(DisarmReason reason) {
  for (auto& [id, entry] : entries_) {
    submit_park_frame(entry);
    (void)entry.arming_gate.disarm(reason);
  }
}

}  // namespace quorvexia::runtime::dac
