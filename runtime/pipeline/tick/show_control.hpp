// The part of the show thread's record that cues, the timeline, tempo and
// timecode work on: which controller drives the output groups, the cue and
// timeline engines, the clocks, the effect and opacity overrides that cues
// and automation write for rendering, the clip loop and manual previews of
// the timeline, and the small records published with each state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dac/time/clock.hpp"
#include "engine/project/dmx_patch.hpp"
#include "engine/show/automation_override.hpp"
#include "engine/show/tempo.hpp"
#include "engine/show/timecode.hpp"
#include "runtime/audio_track/track_state.hpp"
#include "runtime/output_group/fx_preview.hpp"
#include "runtime/output_group/overrides.hpp"
#include "runtime/pipeline/project/timeline_settings.hpp"
#include "runtime/pipeline/tick/control_surfaces.hpp"
#include "sync/clock/bpm_state.hpp"
#include "sync/clock/internal_timecode.hpp"

namespace quorvexia::runtime {

class CueManager;
class TimelineManager;
struct ProjectDocument;

// Which source drives the output groups' clip assignments.
enum class ActiveController : std::uint8_t { None = 0, Cues = 1, Timeline = 2 };

// One timeline clip played over and over as the clock's loop region.
struct ClipLoop {
  enum class Origin : std::uint8_t { FromTimeline = 0, FromOtherController = 1 };
  Origin origin = Origin::FromTimeline;
  std::uint64_t return_position = 0;
  std::uint64_t timeline_clip_id = 0;
};

// The timeline's tempo while it plays against its tempo map.
struct TempoOverride {
  double bpm = 120.0;
  std::optional<::quorvexia::dac::Instant> started;
  double beat_offset = 0.0;

  // The beat at an instant: beat_offset, moved on at bpm since started (not
  // before it).
  double beat_at(::quorvexia::dac::Instant at) const {
    const double elapsed = started && at > *started ? ::quorvexia::dac::to_seconds(at - *started) : 0.0;
    return beat_offset + elapsed * bpm / 60.0;
  }
};

// The timeline's tempo map as last built, with what it was built from
// (defined with the tick's timeline tempo).
struct TimelineGridCache;

// Keeps the timeline's beat moving between and without timecode frames:
// while the timeline does not play, the beat free-runs from an anchor.
struct TimelineTempoClock {
  // Free: no anchor; Tracking: anchored where the grid last moved; Kept: the
  // anchor the timeline left when cues took over.
  enum class Anchor : std::uint8_t { Free = 0, Tracking = 1, Kept = 2 };
  Anchor anchor_mode = Anchor::Free;
  double grid_bpm = 0.0;
  double grid_beat = 0.0;
  ::quorvexia::dac::Instant anchor_at{};
  double anchor_bpm = 0.0;
  double anchor_beat = 0.0;
  double last_seconds = 0.0;
  std::optional<::quorvexia::dac::Instant> last_seconds_at;
  double last_grid_bpm = 0.0;
  double last_grid_beat = 0.0;
  std::optional<::quorvexia::dac::Instant> last_grid_at;
  // Rebuilt only when the audio clips' grids, the tempo points, the start
  // tempo or the frame rate change, so a steady tick allocates nothing.
  std::shared_ptr<TimelineGridCache> grid_cache;
};

// The LTC reader's settings.
struct LtcSettings {
  std::optional<std::string> device;
  std::optional<engine::FrameRate> frame_rate_override;
  std::uint16_t channel = 0;
  std::uint32_t freewheel_ms = 500;
  bool keep_running_on_loss = false;
};

using FxKey = std::tuple<std::uint32_t, std::string, std::string>;
using CueCreations = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
inline constexpr std::size_t kCueCreationsKept = 64;

// Made and dropped where the cue and timeline engines and the project
// document are complete, so an includer needs none of them.
struct ShowControl {
  ShowControl();
  ~ShowControl();
  ShowControl(const ShowControl&) = delete;
  ShowControl& operator=(const ShowControl&) = delete;

  std::unique_ptr<CueManager> cue_manager;
  std::unique_ptr<TimelineManager> timeline_manager;
  std::shared_ptr<ControlSurfaces> surfaces = std::make_shared<ControlSurfaces>();
  std::shared_ptr<LinkSession> link = std::make_shared<LocalLinkSession>();

  sync::BpmState bpm_state;
  sync::InternalTimecode timecode;
  ActiveController active_controller = ActiveController::None;
  std::optional<TempoOverride> tempo_override;
  TimelineTempoClock timeline_tempo_clock;
  std::optional<TempoOverride> last_timeline_tempo;
  std::optional<TempoAdoptionNotice> tempo_adoption;
  // The last adoption sequence number handed out. Undo takes the notice
  // back but not this: a reader that remembers the last number it acted on
  // must see the next adoption as new.
  std::uint64_t tempo_adoption_sequence = 0;

  // Overrides the renderer reads, and who wrote which.
  output_group::ScalarOverrides fx_scalar_overrides;
  output_group::ColorOverrides fx_color_overrides;
  output_group::EnableOverrides fx_enable_overrides;
  std::map<std::uint32_t, float> group_opacity_overrides;
  std::set<FxKey> cue_scalar_keys;
  std::set<FxKey> cue_color_keys;
  std::set<std::uint32_t> cue_opacity_groups;
  std::set<FxKey> timeline_scalar_keys;
  std::set<FxKey> timeline_color_keys;
  std::set<std::uint32_t> timeline_opacity_groups;
  engine::ActiveAutomation active_automation;

  // The newest (token, id) pairs of cue lists and cues made on request.
  std::shared_ptr<const CueCreations> cue_creations = std::make_shared<const CueCreations>();
  bool controller_held_cue = false;

  TimelineSettings timeline;
  std::set<std::uint32_t> timeline_preview_groups;
  std::uint64_t timeline_preview_position = 0;
  std::optional<ClipLoop> clip_loop;
  std::optional<std::uint64_t> loop_clip_item;  // the timeline clip a loop toggle loops
  std::set<std::uint64_t> timeline_driven_clips;

  AudioTrackRuntime audio;
  LtcSettings ltc;
  std::shared_ptr<const ProjectDocument> document;  // never empty
  // Projects installed since the show thread started; published.
  std::uint64_t project_replacements = 0;
  // The project's file path, replaced when a save lands; and the newest
  // save sequence acknowledged.
  std::shared_ptr<const std::optional<std::string>> project_path =
      std::make_shared<const std::optional<std::string>>();
  std::uint64_t last_save_sequence = 0;
  engine::project::MasterDmxPatch master_dmx_patch;
  std::optional<output_group::FxPreviewFocus> fx_preview_focus;
};

}  // namespace quorvexia::runtime
