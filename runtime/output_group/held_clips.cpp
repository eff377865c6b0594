// Every clip the output groups hold: assigned, fading out, waiting to be
// installed, being left by a transition, or shown as a preview.
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {

void OutputGroupManager::collect_held_clips(std::unordered_set<std::uint64_t>& out) const {
  for (const auto& [group, a] : assignments_) out.insert(a.second);
  for (const auto& [group, a] : outgoing_) out.insert(a.second);
  for (const auto& [group, install] : pending_installs_) out.insert(install.clip_id);
  for (const auto& [group, t] : clip_transitions_) out.insert(t.from_clip);
  for (const auto& [group, t] : timeline_transitions_) out.insert(t.from_clip);
  if (preview_override_) out.insert(preview_override_->clip_id);
}

}  // namespace quorvexia::runtime::output_group
