#include "app/startup/show_services.hpp"

#include "runtime/midi/show_midi.hpp"

namespace quorvexia::app::startup {

runtime::PipelineServices show_services() {
  runtime::PipelineServices services;
  services.midi = std::make_shared<runtime::ShowMidi>(
      std::make_unique<runtime::MidiProcessor>(runtime::make_alsa_seq_backend()));
  return services;
}

}  // namespace quorvexia::app::startup
