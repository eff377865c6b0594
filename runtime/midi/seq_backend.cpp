#include "runtime/midi/seq_backend.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/util/log.hpp"

namespace quorvexia::runtime {

namespace {

constexpr std::uint32_t kMidiTypes = kSeqTypeMidiGeneric | kSeqTypeSynth | kSeqTypeApplication;

std::vector<MidiDevice> scan_ports(SeqBackend& backend, std::string_view client_name,
                                   bool (*keep)(const SeqPortInfo&), const engine::log::Logger& logger,
                                   std::string_view failure) {
  auto client = backend.open_client(client_name);
  if (!client) {
    logger.warn("{}: {}", failure, client.error());
    return {};
  }
  std::vector<MidiDevice> devices;
  for (const SeqPortInfo& info : (*client)->ports())
    if (keep(info)) devices.push_back({seq_port_name(info)});
  return devices;
}

}  // namespace

std::string seq_port_name(const SeqPortInfo& info) {
  return fmt::format("{}:{} {}:{}", info.client_name, info.port_name, info.client, info.port);
}

bool seq_port_readable(const SeqPortInfo& info) {
  constexpr std::uint32_t caps = kSeqCapRead | kSeqCapSubsRead;
  return (info.type & kMidiTypes) != 0 && (info.capability & caps) == caps;
}

bool seq_port_writable(const SeqPortInfo& info) {
  constexpr std::uint32_t caps = kSeqCapWrite | kSeqCapSubsWrite;
  return (info.type & kMidiTypes) != 0 && (info.capability & caps) == caps;
}

std::vector<MidiDevice> RealInputScanner::scan() {
  static const auto& logger = engine::log::get("quorvexia_runtime::midi::handler");
  return scan_ports(*backend_, "quorvexia-scan", seq_port_readable, logger,
                    "Failed to create MIDI input for scanning");
}

std::vector<MidiDevice> RealOutputScanner::scan() {
  static const auto& logger = engine::log::get("quorvexia_runtime::midi::output");
  return scan_ports(*backend_, "quorvexia-output-scan", seq_port_writable, logger,
                    "Failed to create MIDI output for scanning");
}

std::vector<std::string> drop_vanished_connections(SeqConnections& connections,
                                                   const std::vector<MidiDevice>& devices) {
  std::vector<std::string> dropped;
  for (auto it = connections.begin(); it != connections.end();) {
    const bool present = std::ranges::any_of(devices, [&](const MidiDevice& d) { return d.name == it->first; });
    if (present) {
      ++it;
      continue;
    }
    dropped.push_back(it->first);
    it = connections.erase(it);
  }
  return dropped;
}

}  // namespace quorvexia::runtime
