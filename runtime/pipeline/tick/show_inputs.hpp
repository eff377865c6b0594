// What a tick asks of the clocks and controllers that live outside the show
// thread: the Ableton Link session, the internal timecode with its LTC and
// MTC readers, and the MIDI, OSC and DMX processors with their feedback.
// The real ones belong to the sync and control-input subsystems; until they
// are plugged in, the idle ones below keep the show on its own clock.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "dac/time/clock.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"

namespace quorvexia::runtime {

struct LinkSnapshot {
  bool enabled = false;
  double tempo = 120.0;
  double beat = 0.0;
};

// What a controller can see of the show.
struct ControlScalars {
  std::optional<std::uint64_t> selected_clip;
  std::optional<std::uint64_t> selected_layer;
  std::optional<std::uint32_t> selected_group;
  std::uint64_t timeline_end = 0;
  std::uint64_t timecode_position = 0;
  float speed = 1.0f;
  float bpm = 120.0f;
  bool blackout = false;
  bool cue_loop = false;
  bool clip_loop_active = false;
  bool audio_muted = false;
};

// The internal timecode clock.
class ShowClocks {
 public:
  virtual ~ShowClocks() = default;
  virtual std::uint64_t timecode_position() const = 0;
  // 24, 25, 29.97 or 30.
  virtual double timecode_fps() const = 0;
  virtual bool timecode_playing() const = 0;
  virtual bool timecode_external() const = 0;  // LTC or MTC drives it
  virtual void set_timecode_end(std::optional<std::uint64_t> end) = 0;
  // Advances the clock to `now`, reads the LTC reader and watches its signal.
  virtual void tick_timecode(::quorvexia::dac::Instant now, std::uint64_t signal_timeout_ms,
                             bool keep_running_on_loss) = 0;
  // Drains MIDI timecode; true when it moved the clock (only when MTC drives it).
  virtual bool apply_mtc(::quorvexia::dac::Instant now, std::uint64_t signal_timeout_ms,
                         bool keep_running_on_loss) = 0;
};

// The MIDI, OSC and DMX processors: input turned into commands, feedback sent.
class ControlInputs {
 public:
  virtual ~ControlInputs() = default;
  virtual void send_bpm_feedback(float bpm) = 0;
  virtual std::vector<PipelineCommand> midi_clock_commands() = 0;
  virtual std::vector<PipelineCommand> midi_commands(const ControlScalars& scalars) = 0;
  // True once after the MIDI selection changed.
  virtual bool take_midi_selection_changed() = 0;
  virtual void send_clip_selection_feedback(std::optional<std::uint64_t> clip) = 0;
  virtual bool osc_enabled() const = 0;
  virtual std::vector<PipelineCommand> osc_commands(const ControlScalars& scalars) = 0;
  virtual bool dmx_enabled() const = 0;
  virtual std::vector<PipelineCommand> dmx_commands(const ControlScalars& scalars,
                                                    const std::set<std::uint16_t>& universes,
                                                    ::quorvexia::dac::Instant now) = 0;
};

// A clock that stands still and a Link session that is off.
class IdleClocks final : public ShowClocks {
 public:
  std::uint64_t timecode_position() const override { return 0; }
  double timecode_fps() const override { return 30.0; }
  bool timecode_playing() const override { return false; }
  bool timecode_external() const override { return false; }
  void set_timecode_end(std::optional<std::uint64_t>) override {}
  void tick_timecode(::quorvexia::dac::Instant, std::uint64_t, bool) override {}
  bool apply_mtc(::quorvexia::dac::Instant, std::uint64_t, bool) override { return false; }
};

// No controller connected.
class IdleControlInputs final : public ControlInputs {
 public:
  void send_bpm_feedback(float) override {}
  std::vector<PipelineCommand> midi_clock_commands() override { return {}; }
  std::vector<PipelineCommand> midi_commands(const ControlScalars&) override { return {}; }
  bool take_midi_selection_changed() override { return false; }
  void send_clip_selection_feedback(std::optional<std::uint64_t>) override {}
  bool osc_enabled() const override { return false; }
  std::vector<PipelineCommand> osc_commands(const ControlScalars&) override { return {}; }
  bool dmx_enabled() const override { return false; }
  std::vector<PipelineCommand> dmx_commands(const ControlScalars&, const std::set<std::uint16_t>&,
                                            ::quorvexia::dac::Instant) override {
    return {};
  }
};

}  // namespace quorvexia::runtime
