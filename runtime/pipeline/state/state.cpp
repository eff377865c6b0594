// The published state's default value and its queries.
#include "runtime/pipeline/state/state.hpp"

#include <array>

#include "dac/device/enabled_types.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/fx/effect.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/project/dmx_patch.hpp"
#include "engine/show/audio_track.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/timeline.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/output_group/output_group.hpp"
#include "runtime/pipeline/project/document.hpp"

namespace quorvexia::runtime {

namespace {
template <class T>
Shared<T> empty_shared() {
  static const Shared<T> value = std::make_shared<const T>();
  return value;
}
}  // namespace

std::string_view text(DacConnectionStatus status) {
  static constexpr std::array<std::string_view, 6> kTexts = {"no_dac",     "missing",     "disconnected",
                                                             "connecting", "unavailable", "connected"};
  return kTexts[static_cast<std::size_t>(status)];
}

DacConnectionStatus dac_connection_status(const engine::laser::Laser& laser, std::span<const DacState> dacs) {
  if (!laser.dac) return DacConnectionStatus::NoDac;
  for (const DacState& d : dacs) {
    if (d.device.stable_id != *laser.dac) continue;
    if (d.connected && !d.pps_rejected) return DacConnectionStatus::Connected;
    if (d.connecting) return DacConnectionStatus::Connecting;
    return d.last_error ? DacConnectionStatus::Unavailable : DacConnectionStatus::Disconnected;
  }
  return DacConnectionStatus::Missing;
}

PipelineState PipelineState::make_default() {
  PipelineState s;
  s.clips = empty_shared<std::vector<engine::clip::Clip>>();
  s.enabled_dac_types = std::make_shared<const ::quorvexia::dac::EnabledDacTypes>();
  s.lasers = empty_shared<std::vector<engine::laser::Laser>>();
  s.output_groups = empty_shared<std::vector<output_group::OutputGroup>>();
  s.laser_profiles = empty_shared<std::vector<engine::laser_profile::LaserProfile>>();
  s.dacs = empty_shared<std::vector<DacState>>();
  s.dac_arming = empty_shared<std::vector<dac::DacArmingState>>();
  s.laser_routing = empty_shared<std::map<std::uint32_t, std::uint64_t>>();
  s.laser_opacity = empty_shared<std::map<std::uint32_t, float>>();
  s.group_assignments = empty_shared<std::map<std::uint32_t, std::uint64_t>>();
  s.created_groups = empty_shared<std::vector<std::pair<std::uint64_t, std::uint32_t>>>();
  s.audio_input_devices = empty_shared<std::vector<std::string>>();
  s.audio_clips = empty_shared<std::vector<engine::AudioClip>>();
  s.recorded_files = empty_shared<std::vector<std::string>>();
  s.recording_sessions = empty_shared<std::vector<RecordingSessionState>>();
  s.clip_edit_receipts = empty_shared<std::vector<ClipEditReceipt>>();
  s.cues = empty_shared<engine::CueState>();
  s.timeline_clips = empty_shared<std::vector<engine::TimelineClip>>();
  s.timeline_markers = empty_shared<std::vector<engine::TimelineMarker>>();
  s.tempo_points = empty_shared<std::vector<engine::TempoPoint>>();
  s.automation_lanes = empty_shared<std::vector<engine::AutomationLane>>();
  s.project.clips = s.clips;
  s.project.output_groups = s.output_groups;
  s.project.cues = s.cues;
  s.project.timeline_clips = s.timeline_clips;
  s.project.timeline_markers = s.timeline_markers;
  s.project.tempo_points = s.tempo_points;
  s.project.automation_lanes = s.automation_lanes;
  s.project.audio_clips = s.audio_clips;
  return s;
}

const engine::clip::Clip* PipelineState::selected_clip() const {
  if (!selected_clip_id || !clips) return nullptr;
  for (const auto& c : *clips) {
    if (c.id == *selected_clip_id) return &c;
  }
  return nullptr;
}

bool PipelineState::laser_is_live(const engine::laser::Laser& laser) const {
  if (!laser.dac) return false;
  bool armed = false;
  if (dac_arming) {
    for (const auto& a : *dac_arming) {
      if (a.dac_name == *laser.dac && a.armed) armed = true;
    }
  }
  if (!armed || !dacs) return false;
  for (const DacState& d : *dacs) {
    if (d.device.stable_id == *laser.dac) return d.connected && !d.pps_rejected;
  }
  return false;
}

namespace {
const engine::CueList* active_cue_list(const Shared<engine::CueState>& cues) {
  return cues ? cues->active_list() : nullptr;
}
}  // namespace

bool PipelineState::cue_loop_enabled() const {
  const auto* list = active_cue_list(cues);
  return list ? list->loop_enabled : false;
}
engine::CueDurationMode PipelineState::cue_duration_mode() const {
  const auto* list = active_cue_list(cues);
  return list ? list->duration_mode : engine::CueDurationMode::Seconds;
}
std::optional<float> PipelineState::cue_default_fade_in() const {
  const auto* list = active_cue_list(cues);
  return list ? list->default_fade_in : std::nullopt;
}
std::optional<float> PipelineState::cue_default_duration() const {
  const auto* list = active_cue_list(cues);
  return list ? list->default_duration : std::optional<float>(8.0f);
}
std::optional<float> PipelineState::cue_default_fade_out() const {
  const auto* list = active_cue_list(cues);
  return list ? list->default_fade_out : std::nullopt;
}
std::optional<engine::ClipTransition> PipelineState::cue_default_transition() const {
  const auto* list = active_cue_list(cues);
  if (!list) return std::nullopt;
  return list->default_transition;
}
std::span<const engine::CueItem> PipelineState::cue_items() const {
  const auto* list = active_cue_list(cues);
  if (!list) return {};
  return list->items;
}

}  // namespace quorvexia::runtime
