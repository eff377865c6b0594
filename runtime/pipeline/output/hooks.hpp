// What the output, laser and output-group commands tell the show's other
// parts: controller feedback (MIDI, then OSC), the DMX processor's per-group
// state, raster jobs, usage events, and the routing that cues and the
// timeline own. Each part overrides what it serves; until then the default
// does nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvexia::runtime {

namespace output_group {
struct OutputGroup;
}  // namespace output_group

class Pipeline;

using UsageProperties = std::vector<std::pair<std::string, std::string>>;

class OutputHooks {
 public:
  virtual ~OutputHooks() = default;

  // ---- controller feedback: MIDI first, then OSC ----
  virtual void send_blackout_feedback(bool on);
  virtual void send_speed_feedback(float speed);
  // The group's clip buttons (both kinds): lit while the group has a clip.
  virtual void send_group_button_feedback(const std::vector<output_group::OutputGroup>& groups,
                                          std::uint32_t group, bool active,
                                          std::optional<std::uint32_t> selected);
  virtual void send_group_opacity_feedback(const std::vector<output_group::OutputGroup>& groups,
                                           std::uint32_t group, std::optional<std::uint32_t> selected,
                                           float opacity);
  virtual void send_output_group_fx_feedback(const std::vector<output_group::OutputGroup>& groups,
                                             std::optional<std::uint32_t> selected);
  // OSC only.
  virtual void send_selected_group_feedback(std::optional<std::uint32_t> selected);
  virtual void send_group_names(const std::vector<output_group::OutputGroup>& groups);

  // ---- DMX processor ----
  virtual void invalidate_dmx_output_group(std::uint32_t group);
  virtual void clear_dmx_output_groups();

  // ---- raster outputs ----
  // Rasterisations in flight belong to a show that changed: the show's
  // raster broker starts a new generation.
  virtual void invalidate_raster_jobs(Pipeline& p);

  // ---- usage events ----
  virtual void capture(std::string_view event, const UsageProperties& properties);

  // ---- routing owned by cues, the timeline and their automation ----
  // The active cue's assignments again without fades, then the timeline's
  // when it drives the groups.
  virtual void refresh_routing_assignments(Pipeline& p);
  // A clip set on a group by hand while the timeline drives the groups and
  // its clock stands: the group joins the manual preview.
  virtual void note_manual_group_clip(Pipeline& p, std::uint32_t group);
  // True when the timeline changed.
  virtual bool remove_output_group_from_timeline(Pipeline& p, std::uint32_t group);
  // Drops the effect's automation lanes, per-effect automation and override
  // tables and cue overrides; true when the cues changed.
  virtual bool forget_removed_effect(Pipeline& p, std::uint32_t group, const std::string& effect_id,
                                     const std::vector<std::string>& control_keys);
  // Cues or the timeline let go of the groups; the controller becomes none.
  virtual void release_current_controller(Pipeline& p);
};

}  // namespace quorvexia::runtime
