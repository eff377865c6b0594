#include "runtime/midi/processor.hpp"

#include <algorithm>
#include <cmath>

#include "engine/util/log.hpp"
#include "engine/util/range.hpp"
#include "runtime/control/parameter_apply/parameter_apply.hpp"
#include "runtime/pipeline/command/control_command.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& processor_log() {
  static const auto& l = engine::log::get("quorvexia_runtime::midi::processor");
  return l;
}

const engine::log::Logger& clock_logger() {
  static const auto& l = engine::log::get("quorvexia_runtime::midi::clock");
  return l;
}

constexpr float kMinBpm = 20.0f;
constexpr float kMaxBpm = 300.0f;
// Pulses closer or further apart than this are not a running leader.
constexpr auto kMinPulse = std::chrono::milliseconds(5);
constexpr auto kMaxPulse = std::chrono::milliseconds(500);
constexpr float kTempoStep = 0.5f;

// An endless encoder's two's-complement 7-bit increment: 1..63 up, 64..127
// down by 64..1.
int signed_step(float x) {
  const long v = std::clamp(std::lround(x * 127.0f), 0L, 255L);
  return v < 64 ? static_cast<int>(v) : static_cast<int>(v) - 128;
}

struct ShowApplier final : ControlApplier {
  explicit ShowApplier(const ControlStateView& view) : apply(view) {}
  void process(const ControlTarget& target, bool press, float value) override {
    apply.process(target, press, value);
  }
  std::optional<float> current_value(const ControlTarget& target) const override {
    return apply.get_current_value(target);
  }
  std::optional<std::size_t> step_count(const ControlTarget& target) const override {
    return apply.step_count(target);
  }
  ParameterApply apply;
};

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::ranges::find(list, name) != list.end();
}

}  // namespace

MidiProcessor::MidiProcessor(std::shared_ptr<SeqBackend> backend, MidiInputShared::Now now)
    : MidiProcessor(
          std::make_unique<MidiHandler>(backend, std::make_unique<RealInputScanner>(backend), std::move(now)),
          std::make_unique<MidiOutputHandler>(backend, std::make_unique<RealOutputScanner>(backend))) {}

MidiProcessor::MidiProcessor(std::unique_ptr<MidiHandler> input, std::unique_ptr<MidiOutputHandler> output)
    : input_(std::move(input)), output_(std::move(output)) {
  events_.reserve(MidiInputShared::kPendingLimit);
  clock_events_.reserve(MidiInputShared::kClockLimit);
  timecode_events_.reserve(MidiInputShared::kTimecodeLimit);
}

MidiProcessor::~MidiProcessor() = default;

bool MidiProcessor::take_and_match() {
  events_.clear();
  matched_.clear();
  input_->shared().take_pending(events_);
  for (const MidiEvent& event : events_) {
    for (const auto& pair : input_->mappings) {
      const MidiMapping& m = pair.second;
      if (pair.first != event.port) continue;
      if (m.channel && *m.channel != event.channel) continue;
      const bool kind_matches = event.type == MidiEventType::Cc ? m.source.kind == MidiSourceKind::Cc
                                                                : m.source.kind == MidiSourceKind::Note;
      if (!kind_matches || m.source.number != event.number) continue;
      const bool toggle = m.target.is_toggle();
      Matched match{&pair, 0.0f, false};
      switch (event.type) {
        case MidiEventType::NoteOff:
          if (toggle) continue;
          match.value = 0.0f;
          break;
        case MidiEventType::NoteOn:
          match.value = 1.0f;
          match.press = toggle;
          break;
        case MidiEventType::Cc:
          if (toggle && event.value == 0) continue;
          match.value = static_cast<float>(event.value) / 127.0f;
          match.press = toggle;
          break;
      }
      if (!toggle && !m.relative) match.value = m.range[0] + match.value * (m.range[1] - m.range[0]);
      matched_.push_back(match);
    }
  }
  return !matched_.empty();
}

std::vector<PipelineCommand> MidiProcessor::process_events(const ControlStateView& view) {
  if (!take_and_match()) return {};
  ShowApplier apply(view);
  apply_matches(view.bpm, apply);
  return std::move(apply.apply).finish();
}

bool MidiProcessor::process_events(float bpm, ControlApplier& apply) {
  if (!take_and_match()) return false;
  apply_matches(bpm, apply);
  return true;
}

BankOffset& MidiProcessor::bank_entry(const std::string& port) {
  auto it = bank_offsets_.find(port);
  if (it == bank_offsets_.end()) it = bank_offsets_.emplace(port, BankOffset{}).first;
  return it->second;
}

BankOffset MidiProcessor::bank_offset(const std::string& port) const {
  auto it = bank_offsets_.find(port);
  return it == bank_offsets_.end() ? BankOffset{} : it->second;
}

void MidiProcessor::apply_matches(float bpm, ControlApplier& apply) {
  processor_log().debug("[MIDI] Processing {} matched events", matched_.size());
  for (const Matched& match : matched_) {
    const std::string& port = match.mapping->first;
    const MidiMapping& m = match.mapping->second;
    const bool active = match.value > 0.5f || match.press;
    if (const auto* cell = std::get_if<target::ClipCell>(&m.target.value)) {
      if (!active) continue;
      const BankOffset bank = bank_offset(port);
      apply.process(ControlTarget(target::ClipCell{cell->row + bank.row, cell->column + bank.column}), true,
                    1.0f);
      continue;
    }
    if (const auto* tempo = std::get_if<target::Bpm>(&m.target.value);
        tempo && tempo->param == BpmParam::Value && m.relative) {
      const int step = signed_step(match.value);
      if (step == 0) continue;
      const float next = std::clamp(bpm + static_cast<float>(step), kMinBpm, kMaxBpm);
      apply.process(m.target, false, (next - kMinBpm) / (kMaxBpm - kMinBpm));
      continue;
    }
    if (const auto* shift = std::get_if<target::BankShift>(&m.target.value)) {
      if (!active) continue;
      BankOffset& bank = bank_entry(port);
      switch (shift->direction) {
        case BankShiftDirection::Up:
          bank.row = bank.row > 0 ? bank.row - 1 : 0;
          break;
        case BankShiftDirection::Down:
          bank.row = std::min(bank.row + 1, kMaxBankOffset);
          break;
        case BankShiftDirection::Left:
          bank.column = bank.column > 0 ? bank.column - 1 : 0;
          break;
        case BankShiftDirection::Right:
          bank.column = std::min(bank.column + 1, kMaxBankOffset);
          break;
      }
      bank_changed_ = true;
      continue;
    }
    if (const auto* encoder = std::get_if<target::BankShiftEncoder>(&m.target.value)) {
      const int step = signed_step(match.value);
      if (step == 0) continue;
      BankOffset& bank = bank_entry(port);
      std::uint32_t& axis = encoder->axis == BankShiftAxis::Horizontal ? bank.column : bank.row;
      axis = static_cast<std::uint32_t>(
          std::clamp(static_cast<int>(axis) + step, 0, static_cast<int>(kMaxBankOffset)));
      bank_changed_ = true;
      continue;
    }

    if (m.target.is_toggle()) {
      apply.process(m.target, active, match.value);
    } else if (!m.relative) {
      apply.process(m.target, active, match.value);
    } else if (apply.step_count(m.target)) {
      const int step = signed_step(match.value);
      if (step == 0) continue;
      const auto current = apply.current_value(m.target);
      const int position = current ? static_cast<int>(std::lround(*current * 10.0f)) : 0;
      const float value = static_cast<float>(std::clamp(position + step, 0, 10)) / 10.0f;
      apply.process(m.target, active, value);
    } else {
      const int step = signed_step(match.value);
      if (step == 0) continue;
      const float current = apply.current_value(m.target).value_or(0.0f);
      const float value =
          m.range[0] +
          (m.range[1] - m.range[0]) * std::clamp(current + static_cast<float>(step) / 127.0f, 0.0f, 1.0f);
      apply.process(m.target, active, value);
    }
    echo(match, apply);
  }
}

void MidiProcessor::echo(const Matched& match, ControlApplier& apply) {
  const std::string& port = match.mapping->first;
  const MidiMapping& m = match.mapping->second;
  const auto current = apply.current_value(m.target);
  if (!current) return;
  const float t =
      m.target.is_toggle() ? *current : engine::range::inverse_lerp(m.range[0], m.range[1], *current);
  const auto level = static_cast<std::uint8_t>(std::clamp(std::lround(t * 127.0f), 0L, 127L));
  const std::uint8_t channel = m.channel.value_or(0);
  if (m.source.kind == MidiSourceKind::Note) {
    const std::uint8_t velocity = level > 0 ? 127 : 0;
    processor_log().debug("[MIDI OUT] Feedback: Note {} vel {} ch {} to '{}'", m.source.number, velocity,
                          channel, port);
    output_->send_note(port, channel, m.source.number, velocity);
  } else {
    processor_log().debug("[MIDI OUT] Feedback: CC{} val {} ch {} to '{}'", m.source.number, level, channel,
                          port);
    output_->send_cc(port, channel, m.source.number, level);
  }
}

std::vector<PipelineCommand> MidiProcessor::process_clock_events() {
  clock_events_.clear();
  input_->shared().take_clock(clock_events_);
  if (clock_events_.empty()) return {};
  for (const MidiClockEvent& event : clock_events_) {
    if (!contains(input_->clock_enabled, event.port)) continue;
    switch (event.type) {
      case MidiClockEventType::Start:
        clock_logger().info("[MIDI Clock] Start received");
        clock_running_ = resync_pending_ = true;
        clock_head_ = clock_count_ = 0;
        last_pulse_.reset();
        break;
      case MidiClockEventType::Continue:
        clock_logger().info("[MIDI Clock] Continue received");
        clock_running_ = resync_pending_ = true;
        break;
      case MidiClockEventType::Stop:
        clock_logger().info("[MIDI Clock] Stop received");
        clock_running_ = false;
        break;
      case MidiClockEventType::Clock: {
        if (last_pulse_) {
          const auto interval =
              event.at > *last_pulse_ ? event.at - *last_pulse_ : ::quorvexia::dac::Duration::zero();
          if (interval > kMinPulse && interval < kMaxPulse) {
            if (clock_count_ == kClockWindow) {
              clock_head_ = (clock_head_ + 1) % kClockWindow;
              --clock_count_;
            }
            clock_intervals_[(clock_head_ + clock_count_) % kClockWindow] = interval;
            ++clock_count_;
            if (clock_count_ >= kClockMinIntervals) {
              ::quorvexia::dac::Duration sum{};
              for (std::size_t i = 0; i < clock_count_; ++i)
                sum += clock_intervals_[(clock_head_ + i) % kClockWindow];
              const double mean =
                  std::chrono::duration<double>(sum).count() / static_cast<double>(clock_count_);
              estimated_bpm_ = static_cast<float>(60.0 / (mean * 24.0));
            }
          }
        }
        last_pulse_ = event.at;
        break;
      }
    }
  }
  std::vector<PipelineCommand> commands;
  if (resync_pending_) {
    resync_pending_ = false;
    commands.push_back(PipelineCommand::control(ControlCommand(ControlCommand::ResyncBeat{})));
  }
  if (estimated_bpm_ && clock_running_ &&
      (!last_sent_bpm_ || std::abs(*estimated_bpm_ - *last_sent_bpm_) >= kTempoStep)) {
    last_sent_bpm_ = estimated_bpm_;
    commands.push_back(PipelineCommand::control(ControlCommand(ControlCommand::SetBpm{*estimated_bpm_})));
  }
  return commands;
}

void MidiProcessor::drain_mtc_events(std::vector<sync::MtcEvent>& out) {
  timecode_events_.clear();
  input_->shared().take_timecode(timecode_events_);
  for (sync::MtcEvent& event : timecode_events_)
    if (contains(input_->input_enabled, event.port) || contains(input_->clock_enabled, event.port))
      out.push_back(std::move(event));
}

std::vector<std::string> MidiProcessor::connected_clock_ports() const {
  std::vector<std::string> names;
  for (const std::string& name : input_->clock_enabled)
    if (input_->is_connected(name)) names.push_back(name);
  return names;
}

void MidiProcessor::toggle_port(std::vector<std::string>& list, const std::string& port, bool enabled) {
  if (enabled) {
    if (!contains(list, port)) list.push_back(port);
  } else {
    std::erase(list, port);
  }
}

void MidiProcessor::set_input_port_enabled(const std::string& port, bool enabled) {
  toggle_port(input_->input_enabled, port, enabled);
}
void MidiProcessor::set_clock_port_enabled(const std::string& port, bool enabled) {
  toggle_port(input_->clock_enabled, port, enabled);
}
void MidiProcessor::set_output_port_enabled(const std::string& port, bool enabled) {
  toggle_port(output_->output_enabled, port, enabled);
}

}  // namespace quorvexia::runtime
