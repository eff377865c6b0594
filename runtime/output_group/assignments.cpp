// Which clip feeds each laser and how opaque each group is: resolution of the
// groups' assignments by recency, the timeline's assignments with their
// opacity, and the bulk clears.
#include <limits>

#include "runtime/output_group/lookup.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {

std::optional<Assignment> OutputGroupManager::assignment(std::uint32_t group_id) const {
  return lookup(assignments_, group_id);
}

void OutputGroupManager::assign_stamped(std::uint32_t group_id, std::uint64_t clip_id) {
  assignments_[group_id] = Assignment{assignment_sequence_++, clip_id};
}

const LaserAssignments& OutputGroupManager::effective_clip_assignments_with_groups() const {
  using Stamped = ResolvedAssignments::Stamped;
  ResolvedAssignments& r = resolved_;
  r.stamped_spare.clear(r.stamped);
  // A later stamp wins; on equal stamps the entry written first stays, so a
  // fading clip goes before an assigned one and an earlier group before a
  // later one.
  auto write_pass = [&](const std::map<std::uint32_t, Assignment>& table) {
    for (const OutputGroup& group : groups_) {
      auto it = table.find(group.id);
      if (it == table.end()) continue;
      const auto [stamp, clip_id] = it->second;
      for (std::uint32_t laser : group.laser_ids) {
        auto [slot, fresh] = r.stamped_spare.entry(r.stamped, laser);
        if (fresh || slot.stamp < stamp) slot = Stamped{stamp, clip_id, group.id};
      }
    }
  };
  write_pass(outgoing_);
  write_pass(assignments_);
  if (preview_override_) {
    if (const OutputGroup* group = find(preview_override_->group_id)) {
      for (std::uint32_t laser : group->laser_ids) {
        r.stamped_spare.assign(
            r.stamped, laser,
            Stamped{std::numeric_limits<std::uint64_t>::max(), preview_override_->clip_id, group->id});
      }
    }
  }
  r.lasers_spare.clear(r.lasers);
  for (const auto& [laser, entry] : r.stamped)
    r.lasers_spare.assign(r.lasers, laser, std::pair{entry.clip_id, entry.group_id});
  return r.lasers;
}

std::optional<std::uint64_t> OutputGroupManager::group_visible_clip_id(std::uint32_t group_id) const {
  if (auto assigned = lookup(assignments_, group_id)) return assigned->second;
  if (auto fading = lookup(outgoing_, group_id)) return fading->second;
  return std::nullopt;
}

float OutputGroupManager::group_effective_opacity(std::uint32_t group_id) const {
  float base = 1.0f;
  if (auto timeline = lookup(timeline_opacities_, group_id)) {
    base = *timeline;
  } else if (auto tween = lookup(opacity_tweens_, group_id)) {
    base = tween->value();
  } else if (const OutputGroup* group = find(group_id)) {
    base = group->opacity;
  }
  if (auto automation = lookup(automation_opacities_, group_id)) base *= *automation;
  return base;
}

void OutputGroupManager::set_automation_opacity(std::uint32_t group_id, std::optional<float> opacity) {
  if (opacity) {
    automation_opacities_[group_id] = *opacity;
  } else {
    automation_opacities_.erase(group_id);
  }
}

bool OutputGroupManager::set_group_clip_with_timeline_opacity(std::uint32_t group_id,
                                                              std::optional<std::uint64_t> clip_id,
                                                              float opacity) {
  const OutputGroup* group = find(group_id);
  if (!group) return false;
  const float scaled = opacity * group->opacity;
  auto take_clip = [&] {
    remove_transitions(group_id);
    timeline_opacities_[group_id] = scaled;
    assign_stamped(group_id, *clip_id);
    opacity_tweens_.erase(group_id);
    outgoing_.erase(group_id);
    changed_ = true;
  };
  if (auto current = lookup(assignments_, group_id)) {
    if (clip_id && *clip_id == current->second) {
      timeline_opacities_[group_id] = scaled;
    } else if (clip_id) {
      take_clip();
    } else {
      remove_transitions(group_id);
      // Only a clip the timeline put there is released; one set by a cue or
      // a command stays.
      if (timeline_opacities_.erase(group_id) > 0) {
        assignments_.erase(group_id);
        opacity_tweens_.erase(group_id);
        outgoing_.erase(group_id);
        changed_ = true;
      }
    }
  } else if (clip_id) {
    take_clip();
  } else {
    timeline_opacities_.erase(group_id);
  }
  return true;
}

void OutputGroupManager::clear_all_assignments() {
  clip_transitions_.clear();
  timeline_transitions_.clear();
  if (assignments_.empty() && outgoing_.empty() && timeline_opacities_.empty() &&
      automation_opacities_.empty())
    return;
  assignments_.clear();
  outgoing_.clear();
  opacity_tweens_.clear();
  pending_installs_.clear();
  timeline_opacities_.clear();
  automation_opacities_.clear();
  changed_ = true;
}

void OutputGroupManager::clear_clip_from_all_groups(std::uint64_t clip_id) {
  std::vector<std::uint32_t> touched;
  auto drop_clip = [&](std::map<std::uint32_t, Assignment>& table) {
    std::erase_if(table, [&](const auto& entry) {
      if (entry.second.second != clip_id) return false;
      touched.push_back(entry.first);
      return true;
    });
  };
  drop_clip(assignments_);
  drop_clip(outgoing_);
  for (std::uint32_t group_id : touched) {
    opacity_tweens_.erase(group_id);
    pending_installs_.erase(group_id);
    remove_transitions(group_id);
  }
  std::erase_if(clip_transitions_, [&](const auto& entry) { return entry.second.from_clip == clip_id; });
  std::erase_if(timeline_transitions_, [&](const auto& entry) { return entry.second.from_clip == clip_id; });
  std::erase_if(pending_installs_, [&](const auto& entry) { return entry.second.clip_id == clip_id; });
  if (!touched.empty()) changed_ = true;
}

}  // namespace quorvexia::runtime::output_group
