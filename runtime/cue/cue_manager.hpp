// CueManager: the cue engine the show thread plays the cue lists with. The
// cue document itself lives in the pipeline and is handed to every call; the
// manager keeps the playback (state, current and pending cue, the tempo of
// the last activation) and leaves behind the group updates and overrides of
// each activation, which the show thread takes and applies to the output
// groups. The engine plugs in behind this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/show/cue.hpp"

namespace quorvexia::runtime {

struct CueItemSettings;
struct CueItemPatch;
struct CueListPatch;

enum class CuePlayback : std::uint8_t { Stopped = 0, Playing = 1, Paused = 2 };

// One change a cue makes to one output group; times in seconds.
struct CueGroupUpdate {
  std::optional<std::uint64_t> clip_id;
  std::uint32_t output_group_id = 0;
  float fade_in = 0.0f;
  float fade_out = 0.0f;
  bool clear = false;
  std::optional<engine::ClipTransition> transition;

  friend bool operator==(const CueGroupUpdate&, const CueGroupUpdate&) = default;
};

class CueManager {
 public:
  virtual ~CueManager() = default;

  // ---- playback ----
  virtual CuePlayback playback() const = 0;
  virtual void set_playback(CuePlayback playback) = 0;
  virtual std::optional<std::size_t> current() const = 0;
  virtual void set_current(std::optional<std::size_t> index) = 0;
  // A cue activated but waiting for the outgoing cue's fade-out.
  virtual std::optional<std::size_t> pending() const = 0;
  virtual void set_pending(std::optional<std::size_t> index) = 0;
  // The tempo the next activation uses.
  virtual void set_bpm(float bpm) = 0;
  virtual void activate_internal(engine::CueState& cues, std::size_t index, float bpm) = 0;
  virtual void stop(engine::CueState& cues) = 0;
  virtual void tick(engine::CueState& cues, float dt_seconds, float bpm) = 0;
  // True when the active list changed.
  virtual bool set_active_list(engine::CueState& cues, std::optional<std::uint64_t> id, float bpm) = 0;
  virtual bool set_active_list_hard_cut(engine::CueState& cues, std::optional<std::uint64_t> id) = 0;
  // Installs a new document; the running cue keeps playing when its list
  // survives.
  virtual void set_state_preserve_runtime(engine::CueState& cues, engine::CueState replacement) = 0;
  // Queues the current cue's group updates again (a plain fade of no time)
  // after something changed which clips its groups should play; nothing
  // without a current cue.
  virtual void reassert_current_assignments(const engine::CueState& cues) = 0;

  // What the last activations left for the output groups: none when nothing
  // is pending.
  virtual std::optional<std::vector<CueGroupUpdate>> take_group_updates() = 0;
  virtual std::optional<std::vector<engine::CueOverride>> take_overrides() = 0;

  // ---- editing (unknown ids and positions change nothing) ----
  virtual void update_list_settings(engine::CueState& cues, std::uint64_t list_id,
                                    const std::optional<std::string>& name, std::optional<bool> loop_enabled,
                                    std::optional<float> default_duration,
                                    std::optional<float> default_fade_in,
                                    std::optional<float> default_fade_out) = 0;
  virtual void update_item_in_list(engine::CueState& cues, std::uint64_t list_id, std::uint64_t item_id,
                                   const CueItemSettings& settings) = 0;
  virtual void patch_list(engine::CueState& cues, std::uint64_t list_id, const CueListPatch& patch) = 0;
  virtual void patch_item(engine::CueState& cues, std::uint64_t list_id, std::uint64_t item_id,
                          const CueItemPatch& patch) = 0;
  virtual void remove_item_from_list(engine::CueState& cues, std::uint64_t list_id,
                                     std::uint64_t item_id) = 0;
  // Appends a cue to the active list, making "List 1" first when none is.
  virtual void add_cue(engine::CueState& cues) = 0;
  virtual void reorder_cue(engine::CueState& cues, std::size_t from, std::size_t to) = 0;
  virtual void set_output_group_clip(engine::CueState& cues, std::size_t index, std::uint32_t group,
                                     std::optional<std::uint64_t> clip_id) = 0;
  virtual void set_output_group_clear(engine::CueState& cues, std::size_t index, std::uint32_t group,
                                      bool clear) = 0;
  virtual void set_cue_override(engine::CueState& cues, std::size_t index,
                                const engine::AutomationTarget& target, float value) = 0;
  virtual void set_cue_override_color(engine::CueState& cues, std::size_t index,
                                      const engine::AutomationTarget& target,
                                      const engine::CueColor& color) = 0;
  // Re-queues the cue's overrides when it is the one applied.
  virtual void refresh_overrides_if_applied(engine::CueState& cues, std::size_t index) = 0;
  virtual void toggle_loop(engine::CueState& cues) = 0;
  virtual void set_duration_mode(engine::CueState& cues, engine::CueDurationMode mode, float bpm) = 0;
  virtual void remove_list(engine::CueState& cues, std::uint64_t list_id, float bpm) = 0;
};

}  // namespace quorvexia::runtime
