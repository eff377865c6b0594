// OutputGroupManager: the show thread's owner of the output groups — their
// records, the clip each group is assigned, the record of recent group
// creations and undo snapshots. Show thread only; shared lists are copied
// before they change, so published snapshots never see a later edit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime::output_group {

// (assignment sequence, clip id): a larger sequence is a later assignment.
using Assignment = std::pair<std::uint64_t, std::uint64_t>;

struct OutputGroupUndoState {
  std::uint32_t group_id = 0;
  std::optional<Assignment> assignment;
  EffectChain chain;
};

// (token, clip id, group id): a clip shown on one group above all else.
struct PreviewOverride {
  std::uint64_t token = 0;
  std::uint64_t clip_id = 0;
  std::uint32_t group_id = 0;
};

inline constexpr std::size_t kCreatedGroupsKept = 64;

class OutputGroupManager {
 public:
  // Cleans the stored records against the lasers that exist now.
  static OutputGroupManager from_groups(std::vector<OutputGroup> groups,
                                        const std::vector<std::uint32_t>& laser_ids);

  std::vector<OutputGroup> groups() const { return groups_; }
  std::uint32_t next_group_id() const { return next_group_id_; }
  std::uint64_t assignment_sequence() const { return assignment_sequence_; }
  bool changed() const { return changed_; }
  void clear_changed() { changed_ = false; }

  std::uint32_t add_group();
  bool add_laser(std::uint32_t group_id, std::uint32_t laser_id);
  bool remove_laser(std::uint32_t group_id, std::uint32_t laser_id);
  bool remove_group(std::uint32_t group_id);

  void record_creation(std::uint64_t token, std::uint32_t group_id);
  std::shared_ptr<const std::vector<std::pair<std::uint64_t, std::uint32_t>>> created_groups() const {
    return created_groups_;
  }

  OutputGroupUndoState undo_snapshot_group(std::uint32_t group_id) const;
  void restore_undo_snapshot(const OutputGroupUndoState& state);

  // Assigns a clip (or, with none, nothing) to a group, stamped as the
  // latest assignment; false for an unknown group.
  bool assign_clip(std::uint32_t group_id, std::optional<std::uint64_t> clip_id);
  std::optional<Assignment> assignment(std::uint32_t group_id) const;
  void set_preview_override(std::optional<PreviewOverride> preview) { preview_override_ = preview; }
  const std::optional<PreviewOverride>& preview_override() const { return preview_override_; }

 private:
  OutputGroup* find(std::uint32_t group_id);
  const OutputGroup* find(std::uint32_t group_id) const;

  std::vector<OutputGroup> groups_;
  std::uint32_t next_group_id_ = 1;
  std::uint64_t assignment_sequence_ = 1;
  std::map<std::uint32_t, Assignment> assignments_;
  std::shared_ptr<const std::vector<std::pair<std::uint64_t, std::uint32_t>>> created_groups_ =
      std::make_shared<const std::vector<std::pair<std::uint64_t, std::uint32_t>>>();
  std::optional<PreviewOverride> preview_override_;
  bool changed_ = false;
};

}  // namespace quorvexia::runtime::output_group
