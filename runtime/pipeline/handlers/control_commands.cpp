// The control command handler.
#include "runtime/pipeline/handlers/control_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/ranges.h>

#include "engine/project/project_file.hpp"
#include "engine/util/log.hpp"
#include "runtime/midi/show_midi.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/handlers/audio_track_commands.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/handlers/cue_edits.hpp"
#include "runtime/pipeline/handlers/timecode_commands.hpp"
#include "runtime/pipeline/handlers/timeline_edits.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/project/replace.hpp"
#include "runtime/pipeline/tick/show_tempo.hpp"
#include "runtime/pipeline/undo/entry.hpp"
#include "runtime/pipeline/undo/slices.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& control_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::control");
  return logger;
}

void count_edit(Pipeline& p) { ++p.project_revision; }

// Newly connected output ports get their controllers' first feedback and
// the whole MIDI state.
void greet_midi_outputs(Pipeline& p, const std::vector<std::string>& ports) {
  if (ports.empty()) return;
  p.show.surfaces->send_controller_init_feedback(ports);
  p.show.surfaces->send_full_midi_feedback();
}

void set_midi_port(Pipeline& p, MidiPortKind kind, const std::string& port, bool enabled) {
  static constexpr const char* kNames[] = {"input", "output", "clock"};
  control_log().info("MIDI {} '{}' enabled = {}", kNames[static_cast<int>(kind)], port, enabled);
  greet_midi_outputs(p, p.show.surfaces->set_midi_port_enabled(kind, port, enabled));
}

struct ControlVisitor {
  Pipeline& p;
  ShowControl& s = p.show;

  void operator()(ControlCommand::SetFxPreviewFocus&) {
    // The effect editor's preview focus is set through the output-group
    // commands; this form carries no group or effect the show can resolve.
    control_log().debug("Effect preview focus by id tuple ignored");
  }
  void operator()(ControlCommand::TriggerEnvelope&) {
    // Envelopes belong to a playing clip's runtime, which triggers them from
    // its own inputs.
  }
  void operator()(ControlCommand::SetBpm& c) {
    const float before = s.bpm_state.bpm();
    s.bpm_state.set_bpm(c.bpm);
    const float now = s.bpm_state.bpm();
    if (std::fabs(now - before) > std::numeric_limits<float>::epsilon()) {
      control_log().info("BPM = {}", now);
      count_edit(p);
    }
    if (p.bpm_source == engine::BpmSource::Link && s.link->is_enabled()) s.link->set_tempo(now);
    send_bpm_feedback(p, p.bpm_source == engine::BpmSource::Timeline ? effective_bpm(p) : now);
  }
  void operator()(ControlCommand::TapTempo&) {
    if (p.bpm_source != engine::BpmSource::Internal) return;
    const float before = s.bpm_state.bpm();
    s.bpm_state.tap();
    const float now = s.bpm_state.bpm();
    if (now != before) count_edit(p);
    send_bpm_feedback(p, now);
  }
  void operator()(ControlCommand::ResyncBeat&) {
    if (p.bpm_source == engine::BpmSource::Timeline) return;
    s.bpm_state.resync();
    if (p.bpm_source == engine::BpmSource::Link && s.link->is_enabled()) s.link->resync();
  }
  void operator()(ControlCommand::SetBpmSource& c) {
    if (c.source != p.bpm_source) count_edit(p);
    set_bpm_source(p, c.source);
  }
  void operator()(ControlCommand::SetFps& c) {
    control_log().info("FPS = {}", c.fps);
    const std::uint32_t fps = std::clamp(c.fps, kMinConfigFrameRate, kMaxConfigFrameRate);
    p.frame_rate = fps;
    if (p.frame_rate_before_recording) p.frame_rate_before_recording = fps;
    p.services.heartbeat->set_frame_period(p.frame_period());
  }
  void operator()(ControlCommand::SetEnabledDacTypes& c) {
    control_log().info("[DAC Discovery] Updating enabled types: {} -> {}",
                       p.enabled_dac_types->debug_string(), c.types.debug_string());
    p.enabled_dac_types = std::make_shared<const ::quorvexia::dac::EnabledDacTypes>(c.types);
    p.services.dacs->set_enabled_types(c.types);
    p.marks.dacs = true;
  }
  void operator()(ControlCommand::SetMidiMappings& c) {
    if (p.services.midi) p.services.midi->set_mappings(std::move(c.mappings->mappings));
  }
  void operator()(ControlCommand::SetMidiInputEnabled& c) {
    set_midi_port(p, MidiPortKind::Input, c.port, c.enabled);
  }
  void operator()(ControlCommand::SetMidiOutputEnabled& c) {
    set_midi_port(p, MidiPortKind::Output, c.port, c.enabled);
  }
  void operator()(ControlCommand::SetMidiClockEnabled& c) {
    set_midi_port(p, MidiPortKind::Clock, c.port, c.enabled);
  }
  void operator()(ControlCommand::RefreshMidiDevices&) {
    const auto ports = s.surfaces->refresh_midi_devices();
    if (!ports.empty()) {
      control_log().info("[MIDI hotplug] Resending full state feedback to reconnected port(s): {}", ports);
    }
    greet_midi_outputs(p, ports);
  }
  void operator()(ControlCommand::SetOscConfig& c) {
    control_log().info("OSC enabled = {} (in:{}, out:{}:{})", c.enabled, c.input_port, c.output_host,
                       c.output_port);
    s.surfaces->set_osc(c.enabled, c.input_port, c.output_host, c.output_port);
    if (c.enabled) s.surfaces->send_full_osc_feedback();
  }
  void operator()(ControlCommand::SetOscMappings&) {
    // As the MIDI mappings: the OSC processor owns them.
  }
  void operator()(ControlCommand::SendFullStateFeedback&) { s.surfaces->send_full_osc_feedback(); }
  void operator()(ControlCommand::SetDmxInput& c) {
    control_log().info("DMX-IN enabled = {}", c.enabled);
    s.surfaces->set_dmx_input(c.enabled, c.interface);
  }
  void operator()(ControlCommand::SetPonkInterface& c) {
    s.surfaces->set_ponk_interface(ponk_interface_address(c.address));
  }
  void operator()(ControlCommand::SetMasterDmxPatch& c) {
    const auto patch = engine::project::MasterDmxPatch{c.universe, c.start_address}.sanitized();
    if (patch == s.master_dmx_patch) return;
    s.master_dmx_patch = patch;
    count_edit(p);
  }
  void operator()(ControlCommand::Recording& c) {
    if (c.command) p.services.handlers->handle_recording_command(p, std::move(*c.command));
  }
  void operator()(ControlCommand::ReplaceProject& c) {
    if (c.project) replace_project(p, std::move(*c.project), std::move(c.identity));
  }
  void operator()(ControlCommand::CommitProjectImport& c) {
    if (c.project && c.expected_generation == p.project_generation) {
      replace_project(p, std::move(*c.project), std::move(c.identity));
    }
  }
  void operator()(ControlCommand::ProjectSaved& c) {
    if (c.generation != p.project_generation) return;
    s.project_path = std::make_shared<const std::optional<std::string>>(c.path);
    p.saved_revision = std::max(p.saved_revision, c.saved_revision);
    s.last_save_sequence = std::max(s.last_save_sequence, c.save_sequence);
  }
  void operator()(ControlCommand::MarkSaved& c) {
    p.saved_revision = c.saved_revision ? std::max(p.saved_revision, *c.saved_revision) : p.project_revision;
  }
  void operator()(ControlCommand::Noop&) {}
  void operator()(ControlCommand::ApplyTimecodeSetting& c) {
    const bool clean = p.saved_revision == p.project_revision;
    handle_timecode_command(p, TimecodeCommand{TimecodeCommand::SetSource{static_cast<engine::TimecodeSource>(
                                   std::min<std::uint8_t>(c.setting, 2))}});
    if (clean) p.saved_revision = p.project_revision;
  }
  void operator()(ControlCommand::RestoreProjectSettings&) {
    // The document settings live with the application's project record.
  }
  void operator()(ControlCommand::Cue& c) {
    if (!c.command) return;
    if (!cue_command_edits_document(*c.command)) {
      apply_cue_command(p, std::move(*c.command));
      return;
    }
    const engine::CueState before = p.cues;
    apply_cue_command(p, std::move(*c.command));
    if (!cue_state_eq(before, p.cues)) count_edit(p);
  }
  void operator()(ControlCommand::CueEdit& c) {
    if (!c.edit) return;
    const engine::CueState before = p.cues;
    apply_cue_edit(p, std::move(*c.edit));
    if (!cue_state_eq(before, p.cues)) count_edit(p);
  }
  void operator()(ControlCommand::Timecode& c) { handle_timecode_command(p, std::move(c.command)); }
  void operator()(ControlCommand::Timeline& c) { apply_timeline_control(p, c.control); }
  void operator()(ControlCommand::TimelineEdit& c) {
    if (!c.edit) return;
    const auto before = TimelineSlice{}.snapshot(p);
    apply_timeline_edit(p, std::move(*c.edit));
    if (!(before == TimelineSlice{}.snapshot(p))) count_edit(p);
  }
  void operator()(ControlCommand::Audio& c) { handle_audio_track_command(p, std::move(c.command)); }
  void operator()(ControlCommand::AudioInput& c) { handle_audio_input_command(p, std::move(c.command)); }
};

}  // namespace

void handle_control_command(Pipeline& p, ControlCommand command) {
  std::visit(ControlVisitor{p}, command.value);
}

void apply_timeline_control(Pipeline& p, const TimelineControl& c) {
  auto& t = p.show.timeline;
  auto& clock = p.show.timecode;
  bool changed = false;
  auto set = [&](auto& field, auto value) {
    if (field == value) return;
    field = value;
    changed = true;
  };
  switch (c.kind) {
    case TimelineControl::Kind::SetEndFrame:
      set(t.end_frame, std::optional<std::uint64_t>(c.value));
      clock.end_frame = t.end_frame;
      if (clock.frames > c.value) {
        if (t.loop_enabled && clock.playing()) {
          clock.frames = 0;
        } else {
          clock.frames = c.value;
          if (clock.playing()) clock.state = sync::TransportState::Paused;
        }
      }
      break;
    case TimelineControl::Kind::SetFramesPerPixel:
      set(t.frames_per_pixel, std::max(c.frames_per_pixel, 0.01f));
      break;
    case TimelineControl::Kind::SetUseBpmGrid:
      set(t.use_bpm_grid, c.flag);
      break;
    case TimelineControl::Kind::SetSnapEnabled:
      set(t.snap_enabled, c.flag);
      break;
    case TimelineControl::Kind::SetDefaultDuration:
      set(t.default_duration_frames, c.value);
      break;
    case TimelineControl::Kind::SetDefaultFadeIn:
      set(t.default_fade_in_frames, c.value);
      break;
    case TimelineControl::Kind::SetDefaultFadeOut:
      set(t.default_fade_out_frames, c.value);
      break;
  }
  if (changed) ++p.project_revision;
}

void send_bpm_feedback(Pipeline& p, float bpm) {
  auto& surfaces = *p.show.surfaces;
  surfaces.send_osc_bpm_feedback(bpm);
  const float v = std::clamp((bpm - 20.0f) / 280.0f, 0.0f, 1.0f);
  for (const auto& m : surfaces.midi_feedback_mappings()) {
    if (m.control != FeedbackControl::BpmValue || m.relative || m.note) continue;
    const float span = m.range_max - m.range_min;
    const float placed = span == 0.0f ? 0.0f : std::clamp((v - m.range_min) / span, 0.0f, 1.0f);
    const float value = std::clamp(std::round(placed * 127.0f), 0.0f, 127.0f);
    surfaces.send_cc(m.port, m.channel.value_or(0), m.number, static_cast<std::uint8_t>(value));
  }
}

}  // namespace quorvexia::runtime
