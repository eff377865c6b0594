#pragma once

// The output half of the MIDI device layer: one sequencer connection per
// port enabled for output, and sends of one message each. A message for a
// port name without a connection of that exact name goes to a connection
// whose name begins with the same ten or more characters, so feedback still
// reaches a controller whose sequencer client number changed when it was
// plugged in again.
//
// Thread ownership: show thread only; no threads or locks of its own, and a
// send hands the message to the sequencer at once.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/midi/seq_backend.hpp"

namespace quorvexia::runtime {

class MidiOutputHandler {
 public:
  MidiOutputHandler(std::shared_ptr<SeqBackend> backend, std::unique_ptr<PortScanner> scanner);
  ~MidiOutputHandler();
  MidiOutputHandler(const MidiOutputHandler&) = delete;
  MidiOutputHandler& operator=(const MidiOutputHandler&) = delete;

  std::vector<MidiDevice> devices;
  std::vector<std::string> output_enabled;

  // Rescans, forgets the remembered near matches, closes connections whose
  // port disappeared.
  void refresh_devices();
  // Opens and closes connections until they match `output_enabled`; the
  // names newly connected, in list order.
  std::vector<std::string> update_connections();

  // True when a connection took the message.
  bool send_message(const std::string& port, std::array<std::uint8_t, 3> message);
  void send_cc(const std::string& port, std::uint8_t channel, std::uint8_t controller, std::uint8_t value);
  // Note On; velocity 0 switches the note off.
  void send_note(const std::string& port, std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);

  std::vector<std::string> connected_ports() const;
  bool is_connected(const std::string& port) const { return connections_.contains(port); }

 private:
  std::shared_ptr<SeqBackend> backend_;
  std::unique_ptr<PortScanner> scanner_;
  SeqConnections connections_;
  std::map<std::string, std::string> fuzzy_aliases_;  // requested name -> connection used
};

// Leading Unicode scalar values two names share.
std::size_t common_leading_chars(std::string_view a, std::string_view b);

}  // namespace quorvexia::runtime
