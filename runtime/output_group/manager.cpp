// The output group manager: building from stored records, membership
// edits, creations and undo snapshots.
#include "runtime/output_group/manager.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace quorvexia::runtime::output_group {

OutputGroupManager OutputGroupManager::from_groups(std::vector<OutputGroup> groups,
                                                   const std::vector<std::uint32_t>& laser_ids) {
  const std::set<std::uint32_t> known(laser_ids.begin(), laser_ids.end());
  OutputGroupManager manager;
  std::uint32_t largest = 0;
  for (OutputGroup& group : groups) {
    std::vector<std::uint32_t> kept;
    for (std::uint32_t id : group.laser_ids) {
      if (known.contains(id) && std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
    }
    group.laser_ids = std::move(kept);
    // A stored opacity that is not a number shows the group fully.
    group.opacity = std::isnan(group.opacity) ? 1.0f : std::clamp(group.opacity, 0.0f, 1.0f);
    remove_suppressions_for_present_defaults(group);
    sanitize_removed_default_effect_presets(group);
    largest = std::max(largest, group.id);
  }
  manager.groups_ = std::move(groups);
  manager.next_group_id_ = manager.groups_.empty() ? 1 : largest + 1;
  return manager;
}

OutputGroup* OutputGroupManager::find(std::uint32_t group_id) {
  auto it =
      std::find_if(groups_.begin(), groups_.end(), [&](const OutputGroup& g) { return g.id == group_id; });
  return it == groups_.end() ? nullptr : &*it;
}

const OutputGroup* OutputGroupManager::find(std::uint32_t group_id) const {
  return const_cast<OutputGroupManager*>(this)->find(group_id);
}

std::uint32_t OutputGroupManager::add_group() {
  OutputGroup group;
  group.id = next_group_id_;
  group.name = fmt::format("Output {}", group.id);
  groups_.push_back(std::move(group));
  ++next_group_id_;
  changed_ = true;
  return groups_.back().id;
}

std::uint32_t OutputGroupManager::import_group(OutputGroup group) {
  group.id = next_group_id_++;
  groups_.push_back(std::move(group));
  changed_ = true;
  return groups_.back().id;
}

bool OutputGroupManager::add_laser(std::uint32_t group_id, std::uint32_t laser_id) {
  OutputGroup* group = find(group_id);
  if (!group) return false;
  if (std::find(group->laser_ids.begin(), group->laser_ids.end(), laser_id) == group->laser_ids.end()) {
    group->laser_ids.push_back(laser_id);
    changed_ = true;
  }
  return true;
}

bool OutputGroupManager::remove_laser(std::uint32_t group_id, std::uint32_t laser_id) {
  OutputGroup* group = find(group_id);
  if (!group) return false;
  if (std::erase(group->laser_ids, laser_id) > 0) changed_ = true;
  return true;
}

bool OutputGroupManager::remove_group(std::uint32_t group_id) {
  auto it =
      std::find_if(groups_.begin(), groups_.end(), [&](const OutputGroup& g) { return g.id == group_id; });
  if (it == groups_.end()) return false;
  groups_.erase(it);
  assignments_.erase(group_id);
  opacity_tweens_.erase(group_id);
  outgoing_.erase(group_id);
  pending_installs_.erase(group_id);
  clip_transitions_.erase(group_id);
  timeline_transitions_.erase(group_id);
  timeline_opacities_.erase(group_id);
  if (preview_override_ && preview_override_->group_id == group_id) preview_override_.reset();
  changed_ = true;
  return true;
}

bool OutputGroupManager::rename_group(std::uint32_t group_id, std::string name) {
  OutputGroup* group = find(group_id);
  if (!group) return false;
  group->name = std::move(name);
  changed_ = true;
  return true;
}

bool OutputGroupManager::move_laser(std::uint32_t group_id, std::size_t from, std::size_t to) {
  OutputGroup* group = find(group_id);
  if (!group) return false;
  auto& ids = group->laser_ids;
  if (from == to || from >= ids.size() || to >= ids.size()) return false;
  const std::uint32_t moved = ids[from];
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(from));
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(to), moved);
  changed_ = true;
  return true;
}

bool OutputGroupManager::set_group_opacity(std::uint32_t group_id, float opacity) {
  OutputGroup* group = find(group_id);
  if (!group) return false;
  // Not a number leaves the group as it is.
  if (std::isnan(opacity)) return false;
  const float clamped = std::clamp(opacity, 0.0f, 1.0f);
  if (std::fabs(clamped - group->opacity) < std::numeric_limits<float>::epsilon()) return false;
  group->opacity = clamped;
  opacity_tweens_.erase(group_id);
  changed_ = true;
  return true;
}

void OutputGroupManager::record_creation(std::uint64_t token, std::uint32_t group_id) {
  if (token == 0) return;
  auto list = std::make_shared<std::vector<std::pair<std::uint64_t, std::uint32_t>>>(*created_groups_);
  list->emplace_back(token, group_id);
  if (list->size() > kCreatedGroupsKept) list->erase(list->begin(), list->end() - kCreatedGroupsKept);
  created_groups_ = std::move(list);
}

OutputGroupUndoState OutputGroupManager::undo_snapshot_group(std::uint32_t group_id) const {
  OutputGroupUndoState state;
  state.group_id = group_id;
  state.assignment = assignment(group_id);
  if (const OutputGroup* group = find(group_id)) state.chain = group->project_effect_chain();
  return state;
}

void OutputGroupManager::restore_undo_snapshot(const OutputGroupUndoState& state) {
  OutputGroup* group = find(state.group_id);
  if (!group) return;
  if (state.assignment) {
    assignments_[state.group_id] = *state.assignment;
    assignment_sequence_ = std::max(assignment_sequence_, state.assignment->first + 1);
  } else {
    assignments_.erase(state.group_id);
  }
  apply_project_chain(*group, state.chain);
  // Every effect of the restored chain starts afresh.
  fx_evaluators_.retain([&](std::uint32_t group_id, std::string_view) { return group_id != state.group_id; });
  changed_ = true;
}

}  // namespace quorvexia::runtime::output_group
