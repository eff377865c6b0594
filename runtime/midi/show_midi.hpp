#pragma once

// The show thread's MIDI: one object behind both of the show's MIDI seams:
// the tick's inputs (clock tempo, mapped controls, bank changes) and the
// command handlers' surfaces (port switches, rescans, sends, the feedback
// mappings), and the source of the MTC messages the timecode readers decode.
// The program makes it over the real sequencer and plugs it into the
// pipeline's services; the OSC and DMX halves stay idle here.
//
// Thread ownership: show thread only, like the processor it owns.

#include <memory>
#include <string>
#include <vector>

#include "runtime/midi/processor.hpp"
#include "runtime/pipeline/tick/control_surfaces.hpp"
#include "runtime/pipeline/tick/show_inputs.hpp"
#include "runtime/pipeline/tick/timecode_readers.hpp"

namespace quorvexia::runtime {

class ShowMidi final : public ControlSurfaces,
                       public MtcEventSource,
                       public std::enable_shared_from_this<ShowMidi> {
 public:
  explicit ShowMidi(std::unique_ptr<MidiProcessor> processor);

  // The mapping list and the three enable lists of the configuration, then
  // the connections they ask for.
  void configure(MidiMappingPairs mappings, std::vector<std::string> inputs, std::vector<std::string> outputs,
                 std::vector<std::string> clocks);
  void set_mappings(MidiMappingPairs mappings);

  // The tick's inputs: forwards to this object.
  std::unique_ptr<ControlInputs> control_inputs();

  // ControlSurfaces, MIDI half.
  const std::vector<MidiFeedbackMapping>& midi_feedback_mappings() const override { return feedback_; }
  void send_cc(const std::string& port, std::uint8_t channel, std::uint8_t number,
               std::uint8_t value) override;
  std::vector<std::string> set_midi_port_enabled(MidiPortKind kind, const std::string& port,
                                                 bool on) override;
  std::vector<std::string> refresh_midi_devices() override;

  // MtcEventSource.
  void drain(std::vector<sync::MtcEvent>& out) override { processor_->drain_mtc_events(out); }

  MidiProcessor& processor() { return *processor_; }

  // What the published state shows: the connected ports, remade only after
  // a port change or rescan.
  struct Ports {
    std::shared_ptr<const std::vector<std::string>> inputs;
    std::shared_ptr<const std::vector<std::string>> outputs;
    std::shared_ptr<const std::vector<std::string>> clocks;
  };
  const Ports& ports() const { return ports_; }

 private:
  void publish_ports();

  std::unique_ptr<MidiProcessor> processor_;
  std::vector<MidiFeedbackMapping> feedback_;
  Ports ports_;
};

}  // namespace quorvexia::runtime
