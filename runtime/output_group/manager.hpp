// OutputGroupManager: the show thread's owner of the output groups — their
// records, the clip each group is assigned and how that resolves per laser,
// opacity fades and clip transitions, the chain edits, the record of recent
// group creations and undo snapshots. Show thread only; shared values are
// copied before they change, so published snapshots never see a later edit.
// Fades and transitions count show ticks.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/fx/evaluation.hpp"
#include "engine/util/node_recycler.hpp"
#include "runtime/output_group/effects.hpp"
#include "runtime/output_group/fx_preview.hpp"
#include "runtime/output_group/output_group.hpp"
#include "runtime/output_group/tweens.hpp"

namespace quorvexia::runtime::output_group {

// (assignment sequence, clip id): a larger sequence is a later assignment.
using Assignment = std::pair<std::uint64_t, std::uint64_t>;

// Laser id to (clip id, group id): which clip feeds each laser this tick.
using LaserAssignments = std::unordered_map<std::uint32_t, std::pair<std::uint64_t, std::uint32_t>>;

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

using DetachedEffects = std::map<std::uint32_t, EffectChain>;

class OutputGroupManager {
 public:
  // Cleans the stored records against the lasers that exist now.
  static OutputGroupManager from_groups(std::vector<OutputGroup> groups,
                                        const std::vector<std::uint32_t>& laser_ids);

  std::vector<OutputGroup> groups() const { return groups_; }
  // The groups in order, read in place.
  const std::vector<OutputGroup>& group_list() const { return groups_; }
  std::uint32_t next_group_id() const { return next_group_id_; }
  std::uint64_t assignment_sequence() const { return assignment_sequence_; }
  bool changed() const { return changed_; }
  void clear_changed() { changed_ = false; }
  // After a group or effect was changed in place.
  void mark_changed() { changed_ = true; }
  const OutputGroup* group(std::uint32_t group_id) const { return find(group_id); }

  // Membership (manager.cpp).
  std::uint32_t add_group();
  // A group from elsewhere under the next id, appended as it is.
  std::uint32_t import_group(OutputGroup group);
  bool add_laser(std::uint32_t group_id, std::uint32_t laser_id);
  bool remove_laser(std::uint32_t group_id, std::uint32_t laser_id);
  bool remove_group(std::uint32_t group_id);
  bool rename_group(std::uint32_t group_id, std::string name);
  // Moves the laser at `from` to `to`, the others keeping their order;
  // false when either is not below the laser count or they are equal.
  bool move_laser(std::uint32_t group_id, std::size_t from, std::size_t to);
  // Held to 0..1; a change of at least one float step ends the group's
  // opacity fade. True when it changed.
  bool set_group_opacity(std::uint32_t group_id, float opacity);

  void record_creation(std::uint64_t token, std::uint32_t group_id);
  std::shared_ptr<const std::vector<std::pair<std::uint64_t, std::uint32_t>>> created_groups() const {
    return created_groups_;
  }

  OutputGroupUndoState undo_snapshot_group(std::uint32_t group_id) const;
  void restore_undo_snapshot(const OutputGroupUndoState& state);

  // Assignments and opacity (assignments.cpp). The table is the manager's
  // own, refilled in place by every call (the show thread asks once per
  // tick), so a steady show allocates nothing for it.
  const LaserAssignments& effective_clip_assignments_with_groups() const;
  // Every clip the groups hold: assigned, outgoing, pending, left by a
  // transition, or previewed (held_clips.cpp).
  void collect_held_clips(std::unordered_set<std::uint64_t>& out,
                          engine::NodeRecycler<std::unordered_set<std::uint64_t>>& spare) const;
  // The assigned clip, else the clip still fading out.
  std::optional<std::uint64_t> group_visible_clip_id(std::uint32_t group_id) const;
  float group_effective_opacity(std::uint32_t group_id) const;
  bool set_group_clip_with_timeline_opacity(std::uint32_t group_id, std::optional<std::uint64_t> clip_id,
                                            float opacity);
  void clear_all_assignments();
  void clear_clip_from_all_groups(std::uint64_t clip_id);
  std::optional<Assignment> assignment(std::uint32_t group_id) const;
  void set_automation_opacity(std::uint32_t group_id, std::optional<float> opacity);
  void set_preview_override(std::optional<PreviewOverride> preview) { preview_override_ = preview; }
  const std::optional<PreviewOverride>& preview_override() const { return preview_override_; }

  // Fades (tweens.cpp).
  bool set_group_clip_with_fade_source(std::uint32_t group_id, std::optional<std::uint64_t> clip_id,
                                       std::uint64_t fade_in, std::uint64_t fade_out, FadeSource source);
  void install_clip_with_fade_in(std::uint32_t group_id, std::uint64_t clip_id, std::uint64_t fade_in,
                                 FadeSource source);
  // Advances every fade and cue transition not of the held source.
  void tick_tweens_internal(std::optional<FadeSource> held);
  void clear_tweens_by_source(FadeSource source);
  void clear_all_tweens();
  std::optional<OpacityTween> opacity_tween(std::uint32_t group_id) const;
  std::optional<Assignment> outgoing(std::uint32_t group_id) const;
  std::optional<PendingInstall> pending_install(std::uint32_t group_id) const;

  // Transitions (transitions.cpp).
  bool start_clip_transition(std::uint32_t group_id, std::uint64_t clip_id, std::uint64_t length,
                             engine::BlendMode kind, FadeSource source);
  std::optional<ActiveTransition> group_transition(std::uint32_t group_id) const;
  void clear_group_transition(std::uint32_t group_id);
  void set_timeline_transition(std::uint32_t group_id, std::optional<ActiveTransition> transition);
  std::optional<CueTransition> cue_transition(std::uint32_t group_id) const;

  // Chain edits (effects.cpp). False for a missing group or an index not
  // below the chain length.
  bool add_effect(std::uint32_t group_id, EffectInstance effect);
  bool move_effect(std::uint32_t group_id, std::size_t from, std::size_t to);
  std::optional<std::string> remove_effect(std::uint32_t group_id, std::size_t index);
  bool set_effect_enabled(std::uint32_t group_id, std::size_t index, bool on);
  // True when the flag changed.
  bool set_effect_retrigger_on_enable(std::uint32_t group_id, std::size_t index, bool on);
  // The effect for an edit its caller marks; none for a missing group or slot.
  EffectInstance* effect_for_edit(std::uint32_t group_id, std::size_t index) {
    return effect_at(group_id, index);
  }
  bool set_effect_name_override(std::uint32_t group_id, std::size_t index, std::optional<std::string> name);
  bool set_effect_exclusive_group(std::uint32_t group_id, std::size_t index, std::optional<std::string> name);
  // Replaces an effect's graph and its controls, keeping the controls that
  // fit the new graph, the first of each key only.
  bool set_effect_graph_and_controls(std::uint32_t group_id, std::size_t index,
                                     engine::graph::NodeGraph graph,
                                     std::vector<engine::fx::EffectControl> controls);
  void set_group_effects(DetachedEffects chains);
  bool adopt_detached_effects(std::uint32_t group_id);
  std::shared_ptr<const DetachedEffects> detached_effects() const { return detached_effects_; }
  // True when an enabled effect (enable overrides first) reads the laser, so
  // the chain runs once per member laser.
  bool group_effects_need_laser_fanout(std::uint32_t group_id, const EnableOverrides& enable_overrides) const;
  // The contexts the chain runs with this tick: one per member laser with
  // fan-out, else the whole group's.
  std::vector<LaserContext> effect_laser_contexts(std::uint32_t group_id,
                                                  const EnableOverrides& enable_overrides) const;

  // Evaluation (effects_evaluation.cpp). Runs the group's chain over its
  // frame for one laser: no frame means the input passes unchanged.
  std::expected<std::optional<engine::graph::Frame>, engine::graph::EvalError> evaluate_effects(
      std::uint32_t group_id, const engine::graph::Frame& input, const engine::fx::EvalTime& time,
      const LaserContext& laser, const ScalarOverrides& scalar_overrides,
      const ColorOverrides& color_overrides, const EnableOverrides& enable_overrides,
      const engine::fx::ControlSnapshots& controls);
  // Drops the evaluators of effects that are no longer in their group's chain.
  void prune_effect_evaluators();
  std::size_t effect_evaluator_count() const { return fx_evaluators_.size(); }
  // A focus on another group or effect drops the captured preview.
  void set_fx_preview_focus(std::optional<FxPreviewFocus> focus);
  const std::optional<FxPreviewFocus>& fx_preview_focus() const { return fx_preview_focus_; }
  std::shared_ptr<const FxGraphPreview> fx_graph_preview() const { return fx_graph_preview_; }

 private:
  OutputGroup* find(std::uint32_t group_id);
  const OutputGroup* find(std::uint32_t group_id) const;
  EffectInstance* effect_at(std::uint32_t group_id, std::size_t index);
  void assign_stamped(std::uint32_t group_id, std::uint64_t clip_id);
  void remove_transitions(std::uint32_t group_id);
  void start_fade_out(std::uint32_t group_id, float from, std::uint64_t fade_out, FadeSource source);

  std::vector<OutputGroup> groups_;
  std::uint32_t next_group_id_ = 1;
  std::uint64_t assignment_sequence_ = 1;
  std::map<std::uint32_t, Assignment> assignments_;
  std::map<std::uint32_t, Assignment> outgoing_;
  std::map<std::uint32_t, PendingInstall> pending_installs_;
  std::map<std::uint32_t, OpacityTween> opacity_tweens_;
  std::map<std::uint32_t, CueTransition> clip_transitions_;
  std::map<std::uint32_t, ActiveTransition> timeline_transitions_;
  std::map<std::uint32_t, float> timeline_opacities_;
  std::map<std::uint32_t, float> automation_opacities_;
  engine::fx::FxEvaluators fx_evaluators_;
  std::optional<FxPreviewFocus> fx_preview_focus_;
  std::shared_ptr<const FxGraphPreview> fx_graph_preview_;
  std::shared_ptr<const DetachedEffects> detached_effects_ = std::make_shared<const DetachedEffects>();
  std::shared_ptr<const std::vector<std::pair<std::uint64_t, std::uint32_t>>> created_groups_ =
      std::make_shared<const std::vector<std::pair<std::uint64_t, std::uint32_t>>>();
  std::optional<PreviewOverride> preview_override_;
  bool changed_ = false;
  // The last resolution of the assignments and the storage it is made in.
  struct ResolvedAssignments {
    struct Stamped {
      std::uint64_t stamp = 0;
      std::uint64_t clip_id = 0;
      std::uint32_t group_id = 0;
    };
    std::unordered_map<std::uint32_t, Stamped> stamped;
    engine::NodeRecycler<std::unordered_map<std::uint32_t, Stamped>> stamped_spare;
    LaserAssignments lasers;
    engine::NodeRecycler<LaserAssignments> lasers_spare;
  };
  mutable ResolvedAssignments resolved_;
};

}  // namespace quorvexia::runtime::output_group
