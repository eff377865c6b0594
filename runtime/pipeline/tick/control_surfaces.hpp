// What the command handlers need of the controllers and of the tempo
// session: feedback to OSC and MIDI controllers (the cue transport, the cue
// loop, the tempo, the timecode and full-state resends), the settings of the
// MIDI, OSC, DMX and PONK inputs, and the Link session. The real processors
// plug in behind these interfaces; until they do, nothing is sent and Link
// stays a local session without peers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/cue/cue_manager.hpp"

namespace quorvexia::runtime {

// The show controls a MIDI feedback mapping can stand for, as far as the
// command handlers send to them.
enum class FeedbackControl : std::uint8_t { Other = 0, CuePlayPause, CueStop, CueLoop, BpmValue };

struct MidiFeedbackMapping {
  std::string port;
  std::optional<std::uint8_t> channel;  // none: channel 0
  std::uint8_t number = 0;              // controller or note number
  bool note = false;                    // a note, not a control change
  bool relative = false;
  FeedbackControl control = FeedbackControl::Other;
  float range_min = 0.0f;  // the part of the control's range the mapping spans
  float range_max = 1.0f;
};

enum class MidiPortKind : std::uint8_t { Input = 0, Output = 1, Clock = 2 };

class ControlSurfaces {
 public:
  virtual ~ControlSurfaces() = default;
  virtual void send_osc_cue_feedback(CuePlayback playback) { (void)playback; }
  virtual void send_osc_cue_loop_feedback(bool loop) { (void)loop; }
  virtual void send_osc_bpm_feedback(float bpm) { (void)bpm; }
  // The timecode state (and the audio track's mute flag) to OSC, then MIDI.
  virtual void send_timecode_feedback() {}
  virtual void send_full_osc_feedback() {}
  virtual void send_full_midi_feedback() {}
  virtual void send_clip_selection_feedback(std::optional<std::uint64_t> clip_id) { (void)clip_id; }
  virtual const std::vector<MidiFeedbackMapping>& midi_feedback_mappings() const { return no_mappings_; }
  virtual void send_cc(const std::string& port, std::uint8_t channel, std::uint8_t number,
                       std::uint8_t value) {
    (void)port, (void)channel, (void)number, (void)value;
  }
  // A port switched on or off; the output ports newly connected by it.
  virtual std::vector<std::string> set_midi_port_enabled(MidiPortKind kind, const std::string& port,
                                                         bool on) {
    (void)kind, (void)port, (void)on;
    return {};
  }
  // Rescans the MIDI devices; the output ports (re)connected.
  virtual std::vector<std::string> refresh_midi_devices() { return {}; }
  virtual void send_controller_init_feedback(const std::vector<std::string>& ports) { (void)ports; }
  virtual void set_osc(bool enabled, std::uint16_t input_port, const std::string& output_host,
                       std::uint16_t output_port) {
    (void)enabled, (void)input_port, (void)output_host, (void)output_port;
  }
  virtual void set_dmx_input(bool enabled, const std::optional<std::string>& interface) {
    (void)enabled, (void)interface;
  }
  virtual void set_ponk_interface(std::array<std::uint8_t, 4> address) { (void)address; }

 private:
  std::vector<MidiFeedbackMapping> no_mappings_;
};

// The Link tempo session.
class LinkSession {
 public:
  struct Snapshot {
    std::optional<double> tempo;
    std::size_t peers = 0;
    double beat = 0.0;  // the session's beat position now
  };
  virtual ~LinkSession() = default;
  virtual bool is_enabled() const = 0;
  virtual void enable(double tempo) = 0;
  virtual void disable() = 0;
  virtual void set_tempo(double tempo) = 0;
  virtual void resync() = 0;
  virtual Snapshot snapshot() const = 0;
};

// A session without network: it keeps its switch and tempo, has no peers.
class LocalLinkSession final : public LinkSession {
 public:
  bool is_enabled() const override { return enabled_; }
  void enable(double tempo) override {
    enabled_ = true;
    tempo_ = tempo;
  }
  void disable() override { enabled_ = false; }
  void set_tempo(double tempo) override { tempo_ = tempo; }
  void resync() override {}
  Snapshot snapshot() const override { return {enabled_ ? std::optional<double>(tempo_) : std::nullopt, 0}; }

 private:
  bool enabled_ = false;
  double tempo_ = 120.0;
};

}  // namespace quorvexia::runtime
