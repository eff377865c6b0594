#include "runtime/midi/output.hpp"

#include <algorithm>
#include <span>

#include "engine/util/log.hpp"
#include "runtime/midi/handler.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& output_log() {
  static const auto& l = engine::log::get("quorvexia_runtime::midi::output");
  return l;
}

// More than this many equal leading characters make a near match.
constexpr std::size_t kFuzzyPrefix = 9;

std::size_t utf8_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::size_t common_leading_chars(std::string_view a, std::string_view b) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < a.size() && i < b.size()) {
    const std::size_t n = utf8_length(static_cast<std::uint8_t>(a[i]));
    if (i + n > a.size() || i + n > b.size() || a.substr(i, n) != b.substr(i, n)) break;
    i += n;
    ++count;
  }
  return count;
}

MidiOutputHandler::MidiOutputHandler(std::shared_ptr<SeqBackend> backend,
                                     std::unique_ptr<PortScanner> scanner)
    : backend_(std::move(backend)), scanner_(std::move(scanner)) {
  refresh_devices();
}

MidiOutputHandler::~MidiOutputHandler() = default;

void MidiOutputHandler::refresh_devices() {
  fuzzy_aliases_.clear();
  devices = scanner_->scan();
  for (const auto& name : drop_vanished_connections(connections_, devices))
    output_log().info("Removing stale MIDI output connection: {}", name);
  output_log().debug("Found {} MIDI output devices", devices.size());
}

std::vector<std::string> MidiOutputHandler::update_connections() {
  fuzzy_aliases_.clear();
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (std::ranges::find(output_enabled, it->first) != output_enabled.end()) {
      ++it;
      continue;
    }
    output_log().info("Disconnecting from MIDI output port: {}", it->first);
    it = connections_.erase(it);
  }
  std::vector<std::string> connected;
  for (const std::string& name : output_enabled) {
    if (connections_.contains(name)) continue;
    auto client = backend_->open_client("quorvexia-output");
    bool ok = false;
    if (client) {
      for (const SeqPortInfo& info : (*client)->ports()) {
        if (seq_port_writable(info) && seq_port_name(info) == name) {
          ok = (*client)->connect_to(info, "quorvexia-output").has_value();
          break;
        }
      }
    }
    if (!ok) {
      output_log().warn("Failed to connect to MIDI output port '{}'", name);
      continue;
    }
    output_log().info("Connected to MIDI output port: {}", name);
    connections_.emplace(name, std::move(*client));
    connected.push_back(name);
  }
  return connected;
}

bool MidiOutputHandler::send_message(const std::string& port, std::array<std::uint8_t, 3> message) {
  const std::span<const std::uint8_t> bytes(message);
  if (auto it = connections_.find(port); it != connections_.end()) return it->second->send(bytes);
  if (auto alias = fuzzy_aliases_.find(port); alias != fuzzy_aliases_.end()) {
    if (auto it = connections_.find(alias->second); it != connections_.end()) return it->second->send(bytes);
  }
  for (auto& [name, client] : connections_) {
    if (common_leading_chars(name, port) > kFuzzyPrefix) {
      output_log().debug("[MIDI OUT] Using fuzzy match: '{}' -> '{}'", port, name);
      fuzzy_aliases_.insert_or_assign(port, name);
      return client->send(bytes);
    }
  }
  if (output_log().enabled(engine::log::Level::Debug))
    output_log().debug("[MIDI OUT] Port '{}' not connected (available: {})", port,
                       quoted_list(connected_ports()));
  return false;
}

void MidiOutputHandler::send_cc(const std::string& port, std::uint8_t channel, std::uint8_t controller,
                                std::uint8_t value) {
  const std::array<std::uint8_t, 3> message{static_cast<std::uint8_t>(0xB0 | (channel & 0x0F)),
                                            static_cast<std::uint8_t>(controller & 0x7F),
                                            static_cast<std::uint8_t>(value & 0x7F)};
  if (send_message(port, message))
    output_log().debug("[MIDI OUT] Sent CC {} val {} ch {} to '{}'", controller, value, channel, port);
}

void MidiOutputHandler::send_note(const std::string& port, std::uint8_t channel, std::uint8_t note,
                                  std::uint8_t velocity) {
  const std::array<std::uint8_t, 3> message{static_cast<std::uint8_t>(0x90 | (channel & 0x0F)),
                                            static_cast<std::uint8_t>(note & 0x7F),
                                            static_cast<std::uint8_t>(velocity & 0x7F)};
  if (send_message(port, message))
    output_log().debug("[MIDI OUT] Sent Note {} vel {} ch {} to '{}'", note, velocity, channel, port);
}

std::vector<std::string> MidiOutputHandler::connected_ports() const {
  std::vector<std::string> names;
  for (const auto& [name, client] : connections_) names.push_back(name);
  return names;
}

}  // namespace quorvexia::runtime
