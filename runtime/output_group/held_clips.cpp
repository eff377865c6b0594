// Every clip the output groups hold: assigned, fading out, waiting to be
// installed, being left by a transition, or shown as a preview.
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {

void OutputGroupManager::collect_held_clips(
    std::unordered_set<std::uint64_t>& out,
    engine::NodeRecycler<std::unordered_set<std::uint64_t>>& spare) const {
  for (const auto& [group, a] : assignments_) spare.insert(out, a.second);
  for (const auto& [group, a] : outgoing_) spare.insert(out, a.second);
  for (const auto& [group, install] : pending_installs_) spare.insert(out, install.clip_id);
  for (const auto& [group, t] : clip_transitions_) spare.insert(out, t.from_clip);
  for (const auto& [group, t] : timeline_transitions_) spare.insert(out, t.from_clip);
  if (preview_override_) spare.insert(out, preview_override_->clip_id);
}

}  // namespace quorvexia::runtime::output_group
