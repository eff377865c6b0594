#include "runtime/midi/show_midi.hpp"

namespace quorvexia::runtime {

namespace {

FeedbackControl feedback_control(const ControlTarget& target) {
  if (const auto* cue = std::get_if<target::Cue>(&target.value)) {
    switch (cue->param.action) {
      case CueAction::PlayPause:
        return FeedbackControl::CuePlayPause;
      case CueAction::Stop:
        return FeedbackControl::CueStop;
      case CueAction::ToggleLoop:
        return FeedbackControl::CueLoop;
      default:
        return FeedbackControl::Other;
    }
  }
  if (const auto* tempo = std::get_if<target::Bpm>(&target.value); tempo && tempo->param == BpmParam::Value)
    return FeedbackControl::BpmValue;
  return FeedbackControl::Other;
}

class ShowMidiInputs final : public ControlInputs {
 public:
  explicit ShowMidiInputs(std::shared_ptr<ShowMidi> midi) : midi_(std::move(midi)) {}
  void send_bpm_feedback(float) override {}
  std::vector<PipelineCommand> midi_clock_commands() override {
    return midi_->processor().process_clock_events();
  }
  std::vector<PipelineCommand> midi_commands(const ControlStateView& view) override {
    return midi_->processor().process_events(view);
  }
  bool take_midi_selection_changed() override { return midi_->processor().take_bank_changed(); }
  void send_clip_selection_feedback(std::optional<std::uint64_t>) override {}
  bool osc_enabled() const override { return false; }
  std::vector<PipelineCommand> osc_commands(const ControlStateView&) override { return {}; }
  bool dmx_enabled() const override { return false; }
  std::vector<PipelineCommand> dmx_commands(const ControlStateView&, const std::set<std::uint16_t>&,
                                            ::quorvexia::dac::Instant) override {
    return {};
  }

 private:
  std::shared_ptr<ShowMidi> midi_;
};

}  // namespace

ShowMidi::ShowMidi(std::unique_ptr<MidiProcessor> processor) : processor_(std::move(processor)) {
  publish_ports();
}

void ShowMidi::configure(MidiMappingPairs mappings, std::vector<std::string> inputs,
                         std::vector<std::string> outputs, std::vector<std::string> clocks) {
  set_mappings(std::move(mappings));
  processor_->input().input_enabled = std::move(inputs);
  processor_->input().clock_enabled = std::move(clocks);
  processor_->output().output_enabled = std::move(outputs);
  processor_->input().update_connections();
  processor_->output().update_connections();
  publish_ports();
}

void ShowMidi::set_mappings(MidiMappingPairs mappings) {
  feedback_.clear();
  for (const auto& [port, m] : mappings) {
    feedback_.push_back(MidiFeedbackMapping{port, m.channel, m.source.number,
                                            m.source.kind == MidiSourceKind::Note, m.relative,
                                            feedback_control(m.target), m.range[0], m.range[1]});
  }
  processor_->input().mappings = std::move(mappings);
}

std::unique_ptr<ControlInputs> ShowMidi::control_inputs() {
  return std::make_unique<ShowMidiInputs>(shared_from_this());
}

void ShowMidi::publish_ports() {
  ports_.inputs = std::make_shared<const std::vector<std::string>>(processor_->connected_input_ports());
  ports_.outputs = std::make_shared<const std::vector<std::string>>(processor_->connected_output_ports());
  ports_.clocks = std::make_shared<const std::vector<std::string>>(processor_->connected_clock_ports());
}

void ShowMidi::send_cc(const std::string& port, std::uint8_t channel, std::uint8_t number,
                       std::uint8_t value) {
  processor_->output().send_cc(port, channel, number, value);
}

std::vector<std::string> ShowMidi::set_midi_port_enabled(MidiPortKind kind, const std::string& port,
                                                         bool on) {
  std::vector<std::string> connected;
  switch (kind) {
    case MidiPortKind::Input:
      processor_->set_input_port_enabled(port, on);
      processor_->input().update_connections();
      break;
    case MidiPortKind::Clock:
      processor_->set_clock_port_enabled(port, on);
      processor_->input().update_connections();
      connected = processor_->output().update_connections();
      break;
    case MidiPortKind::Output:
      processor_->set_output_port_enabled(port, on);
      connected = processor_->output().update_connections();
      break;
  }
  publish_ports();
  return connected;
}

std::vector<std::string> ShowMidi::refresh_midi_devices() {
  processor_->input().refresh_devices();
  processor_->output().refresh_devices();
  processor_->input().update_connections();
  auto connected = processor_->output().update_connections();
  publish_ports();
  return connected;
}

}  // namespace quorvexia::runtime
