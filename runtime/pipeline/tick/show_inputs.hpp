// What a tick asks of the inputs that live outside the show thread: the LTC
// and MTC readers the timecode clock chases, and the MIDI, OSC and DMX
// processors with their feedback. The real ones belong to the sync and
// control-input subsystems; until they are plugged in, the idle ones below
// keep the show on its own clock.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "dac/time/clock.hpp"
#include "runtime/control/state_view.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime {

struct LinkSnapshot {
  bool enabled = false;
  double tempo = 120.0;
  double beat = 0.0;
};

// A position decoded from an external timecode, at the rate the source
// sends; MTC tells whether it came as a full frame message.
struct ExternalTimecode {
  sync::TimecodePosition position;
  bool full_frame = true;
};

// The LTC reader and the MTC decoder the show's timecode clock chases.
class TimecodeReaders {
 public:
  virtual ~TimecodeReaders() = default;
  // The newest position decoded since the last poll, and whether the signal
  // is present now.
  virtual std::optional<ExternalTimecode> poll_ltc() = 0;
  virtual bool ltc_signal_present() const = 0;
  // The newest MTC position of the messages received up to `now`, the
  // tick's instant, against which a silent source times out.
  virtual std::optional<ExternalTimecode> drain_mtc(::quorvexia::dac::Instant now) = 0;
  virtual bool mtc_signal_present() const = 0;
};

// The MIDI, OSC and DMX processors: input turned into commands, feedback sent.
class ControlInputs {
 public:
  virtual ~ControlInputs() = default;
  virtual void send_bpm_feedback(float bpm) = 0;
  virtual std::vector<PipelineCommand> midi_clock_commands() = 0;
  virtual std::vector<PipelineCommand> midi_commands(const ControlStateView& view) = 0;
  // True once after the MIDI selection changed.
  virtual bool take_midi_selection_changed() = 0;
  virtual void send_clip_selection_feedback(std::optional<std::uint64_t> clip) = 0;
  virtual bool osc_enabled() const = 0;
  virtual std::vector<PipelineCommand> osc_commands(const ControlStateView& view) = 0;
  virtual bool dmx_enabled() const = 0;
  virtual std::vector<PipelineCommand> dmx_commands(const ControlStateView& view,
                                                    const std::set<std::uint16_t>& universes,
                                                    ::quorvexia::dac::Instant now) = 0;
};

// No LTC or MTC input.
class IdleTimecodeReaders final : public TimecodeReaders {
 public:
  std::optional<ExternalTimecode> poll_ltc() override { return std::nullopt; }
  bool ltc_signal_present() const override { return false; }
  std::optional<ExternalTimecode> drain_mtc(::quorvexia::dac::Instant) override { return std::nullopt; }
  bool mtc_signal_present() const override { return false; }
};

// No controller connected.
class IdleControlInputs final : public ControlInputs {
 public:
  void send_bpm_feedback(float) override {}
  std::vector<PipelineCommand> midi_clock_commands() override { return {}; }
  std::vector<PipelineCommand> midi_commands(const ControlStateView&) override { return {}; }
  bool take_midi_selection_changed() override { return false; }
  void send_clip_selection_feedback(std::optional<std::uint64_t>) override {}
  bool osc_enabled() const override { return false; }
  std::vector<PipelineCommand> osc_commands(const ControlStateView&) override { return {}; }
  bool dmx_enabled() const override { return false; }
  std::vector<PipelineCommand> dmx_commands(const ControlStateView&, const std::set<std::uint16_t>&,
                                            ::quorvexia::dac::Instant) override {
    return {};
  }
};

}  // namespace quorvexia::runtime
