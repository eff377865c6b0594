// Published DAC states from the DAC manager's by-name queries, and the
// parking of one DAC by name.
#include "runtime/pipeline/output/show_dacs.hpp"

#include "runtime/dac/submission.hpp"

namespace quorvexia::runtime {

std::vector<DacState> ManagedDacs::dac_states() {
  std::vector<DacState> out;
  out.reserve(manager_->known_devices().size());
  for (const auto& device : manager_->known_devices()) {
    const std::string& name = device.stable_id;
    out.push_back(DacState{device, manager_->last_error_by_name(name), manager_->is_connected_by_name(name),
                           manager_->is_connecting_by_name(name), manager_->error_is_permission_by_name(name),
                           manager_->pps_rejected_by_name(name)});
  }
  return out;
}

void ManagedDacs::park_and_disarm(std::string_view name, pipeline::DisarmReason reason) {
  auto found = manager_->entry_with_id_for_name(name);
  if (!found) return;
  dac::submit_park_frame(*found->second);
  (void)found->second->arming_gate.disarm(reason);
}

void ManagedDacs::submit_park(std::string_view name) {
  auto entry = manager_->entry_with_id_for_name(name);
  if (entry && entry->second->metrics->connected()) dac::submit_park_frame(*entry->second);
}

std::map<std::string, std::string> ManagedDacs::legacy_id_migrations() {
  std::map<std::string, std::string> out;
  for (const auto& device : manager_->known_devices()) {
    for (const auto& old_id : device.legacy_ids) out.emplace(old_id, device.stable_id);
  }
  return out;
}

}  // namespace quorvexia::runtime
