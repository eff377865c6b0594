#pragma once

// The show thread's one entry to MIDI. Once per tick it takes the control
// messages the input threads queued, matches them against the mapping list,
// shapes each matched value (absolute range, toggle press, endless-encoder
// step), applies it to its control, keeps a bank offset per controller for
// clip-grid pads and echoes each applied control's new value back to the
// controller. It also turns the MIDI clock into tempo commands and hands the
// timecode messages on to the MTC decoders.
//
// Thread ownership: show thread only. The handlers' reader threads fill the
// queues it takes; nothing here waits for them.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/control/state_view.hpp"
#include "runtime/control/target.hpp"
#include "runtime/midi/handler.hpp"
#include "runtime/midi/output.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"

namespace quorvexia::runtime {

// What the processor needs of a batch of applied values; the show's one is
// a ParameterApply over the tick's view.
class ControlApplier {
 public:
  virtual ~ControlApplier() = default;
  virtual void process(const ControlTarget& target, bool press, float value) = 0;
  // The target's value in 0..1 as feedback shows it, after what was applied.
  virtual std::optional<float> current_value(const ControlTarget& target) const = 0;
  // The number of positions of a control that moves in whole steps.
  virtual std::optional<std::size_t> step_count(const ControlTarget& target) const = 0;
};

struct BankOffset {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  friend bool operator==(const BankOffset&, const BankOffset&) = default;
};

class MidiProcessor {
 public:
  static constexpr std::uint32_t kMaxBankOffset = 99;
  static constexpr std::size_t kClockWindow = 24;  // intervals: one quarter note
  static constexpr std::size_t kClockMinIntervals = 6;

  // Both handlers over one sequencer backend; `now` stamps clock and
  // timecode messages as they arrive.
  explicit MidiProcessor(std::shared_ptr<SeqBackend> backend, MidiInputShared::Now now = {});
  MidiProcessor(std::unique_ptr<MidiHandler> input, std::unique_ptr<MidiOutputHandler> output);
  ~MidiProcessor();

  // Takes and applies the queued control messages through a ParameterApply
  // over `view`; the commands it collected.
  std::vector<PipelineCommand> process_events(const ControlStateView& view);
  // The same through any applier, at tempo `bpm`; false when nothing matched.
  bool process_events(float bpm, ControlApplier& apply);

  // The tempo commands of the clock messages queued since the last tick:
  // a beat resync after Start or Continue, a new tempo once it moved.
  std::vector<PipelineCommand> process_clock_events();
  // Timecode messages of input and clock ports, oldest first, appended.
  void drain_mtc_events(std::vector<sync::MtcEvent>& out);

  BankOffset bank_offset(const std::string& port) const;
  // True once after a bank operation.
  bool take_bank_changed() { return std::exchange(bank_changed_, false); }

  void set_input_port_enabled(const std::string& port, bool enabled);
  void set_clock_port_enabled(const std::string& port, bool enabled);
  void set_output_port_enabled(const std::string& port, bool enabled);
  static void toggle_port(std::vector<std::string>& list, const std::string& port, bool enabled);

  std::vector<std::string> connected_input_ports() const { return input_->connected_ports(); }
  std::vector<std::string> connected_output_ports() const { return output_->connected_ports(); }
  std::vector<std::string> connected_clock_ports() const;
  std::shared_ptr<const std::vector<MidiEvent>> recent_events() { return input_->shared().recent_events(); }
  std::optional<MidiLearnEvent> latest_input_learn_event() const { return input_->shared().learn_event(); }
  std::shared_ptr<const engine::graph::MidiValues> snapshot() { return input_->shared().snapshot(); }

  MidiHandler& input() { return *input_; }
  MidiOutputHandler& output() { return *output_; }
  std::optional<float> estimated_bpm() const { return estimated_bpm_; }

 private:
  struct Matched {
    const std::pair<std::string, MidiMapping>* mapping = nullptr;
    float value = 0.0f;
    bool press = false;
  };

  bool take_and_match();
  void apply_matches(float bpm, ControlApplier& apply);
  void echo(const Matched& match, ControlApplier& apply);
  BankOffset& bank_entry(const std::string& port);

  std::unique_ptr<MidiHandler> input_;
  std::unique_ptr<MidiOutputHandler> output_;
  std::map<std::string, BankOffset, std::less<>> bank_offsets_;
  bool bank_changed_ = false;

  // Clock state.
  std::array<::quorvexia::dac::Duration, kClockWindow> clock_intervals_{};  // ring, oldest at clock_head_
  std::size_t clock_head_ = 0;
  std::size_t clock_count_ = 0;
  std::optional<float> estimated_bpm_;
  std::optional<float> last_sent_bpm_;
  std::optional<::quorvexia::dac::Instant> last_pulse_;
  bool clock_running_ = false;
  bool resync_pending_ = false;

  // Reused from tick to tick.
  std::vector<MidiEvent> events_;
  std::vector<Matched> matched_;
  std::vector<MidiClockEvent> clock_events_;
  std::vector<sync::MtcEvent> timecode_events_;
};

}  // namespace quorvexia::runtime
