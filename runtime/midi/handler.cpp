#include "runtime/midi/handler.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "engine/util/log.hpp"

namespace quorvexia::runtime {

namespace {

using engine::graph::MidiInputSource;

const engine::log::Logger& handler_log() {
  static const auto& l = engine::log::get("quorvexia_runtime::midi::handler");
  return l;
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
  return fmt::format("[{:02X}]", fmt::join(bytes, ", "));
}

std::size_t slot_index(MidiInputSource source, std::uint8_t channel, std::uint8_t number) {
  return (static_cast<std::size_t>(source) * MidiInputShared::kChannels + channel) *
             MidiInputShared::kNumbers +
         (number & 0x7F);
}

}  // namespace

std::string_view to_string(MidiClockEventType type) {
  switch (type) {
    case MidiClockEventType::Clock:
      return "Clock";
    case MidiClockEventType::Start:
      return "Start";
    case MidiClockEventType::Continue:
      return "Continue";
    case MidiClockEventType::Stop:
      return "Stop";
  }
  return "Clock";
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text = "[";
  for (std::size_t i = 0; i < names.size(); ++i)
    fmt::format_to(std::back_inserter(text), "{}\"{}\"", i ? ", " : "", names[i]);
  return text + "]";
}

MidiInputShared::MidiInputShared(Now now) : now_(std::move(now)) {
  if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
  recent_.reserve(kRecentLimit);
  recent_copy_ = std::make_shared<const std::vector<MidiEvent>>();
  snapshot_copy_ = std::make_shared<const engine::graph::MidiValues>();
}

void MidiInputShared::record(std::string_view port, std::span<const std::uint8_t> bytes) {
  handler_log().trace("[MIDI] Raw message: {}", hex_bytes(bytes));
  if (bytes.empty()) return;
  const std::uint8_t status = bytes[0];

  std::optional<MidiClockEventType> clock;
  switch (status) {
    case 0xF8:
      clock = MidiClockEventType::Clock;
      break;
    case 0xFA:
      clock = MidiClockEventType::Start;
      break;
    case 0xFB:
      clock = MidiClockEventType::Continue;
      break;
    case 0xFC:
      clock = MidiClockEventType::Stop;
      break;
    case 0xF9:
    case 0xFD:
    case 0xFE:
    case 0xFF:
      return;
    default:
      break;
  }
  if (clock) {
    if (*clock != MidiClockEventType::Clock) handler_log().debug("[MIDI] Received {}", to_string(*clock));
    (void)clock_.first.try_send(MidiClockEvent{std::string(port), now_(), *clock});  // full: lost silently
    return;
  }
  if (auto mtc = sync::MtcMessage::from_bytes(bytes)) {
    (void)timecode_.first.try_send(sync::MtcEvent{std::string(port), now_(), *mtc});  // full: lost silently
    return;
  }
  if (bytes.size() < 3) {
    handler_log().debug("[MIDI] Short message ({} bytes): {}", bytes.size(), hex_bytes(bytes));
    return;
  }
  const std::uint8_t channel = status & 0x0F;
  const std::uint8_t type = status & 0xF0;
  handler_log().trace("[MIDI] Parsed: status=0x{:02X} type=0x{:02X} ch={}", status, type, channel);
  MidiEventType kind;
  if (type == 0x80) {
    kind = MidiEventType::NoteOff;
  } else if (type == 0x90) {
    kind = bytes[2] == 0 ? MidiEventType::NoteOff : MidiEventType::NoteOn;
  } else if (type == 0xB0) {
    kind = MidiEventType::Cc;
  } else {
    handler_log().debug("[MIDI] Unknown message type 0x{:02X} (raw: {})", type, hex_bytes(bytes));
    return;
  }
  const std::uint8_t number = bytes[1];
  const std::uint8_t value = bytes[2];
  handler_log().info("[MIDI INPUT] event port='{}' ch={} type={} number={} value={}", port, channel + 1,
                     to_string(kind), number, value);

  // The reader threads take turns here; the show thread reads the slots and
  // the rings without waiting for them.
  auto writers = writers_.lock();
  if (writers_.abandoned()) {
    handler_log().warn("[MIDI INPUT NODE] snapshot lock poisoned; dropped event");
  } else {
    const std::uint64_t seq = latest_seq_.load(std::memory_order_relaxed) + 1;
    const MidiInputSource source = kind == MidiEventType::Cc ? MidiInputSource::Cc : MidiInputSource::Note;
    const float level = kind == MidiEventType::NoteOff ? 0.0f : static_cast<float>(value) / 127.0f;
    // A number above 127 is not a MIDI data byte; it has no slot.
    if (number < kNumbers) {
      Slot& slot = slots_[slot_index(source, channel, number)];
      const std::uint32_t v = slot.version.load(std::memory_order_relaxed);
      if (slot.sequence.load(std::memory_order_relaxed) == 0)
        entries_.fetch_add(1, std::memory_order_relaxed);
      slot.version.store(v + 1, std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_release);
      slot.sequence.store(seq, std::memory_order_relaxed);
      slot.value.store(level, std::memory_order_relaxed);
      slot.version.store(v + 2, std::memory_order_release);
    }
    latest_seq_.store(seq, std::memory_order_release);
    handler_log().info(
        "[MIDI INPUT NODE] snapshot update port='{}' ch={} source={} number={} value={:.3f} seq={} "
        "entries={}",
        port, channel + 1, source == MidiInputSource::Cc ? "Cc" : "Note", number, level, seq,
        entries_.load(std::memory_order_relaxed));
    if (kind != MidiEventType::NoteOff) {
      const std::uint32_t v = learn_version_.load(std::memory_order_relaxed);
      learn_version_.store(v + 1, std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_release);
      learn_sequence_.store(seq, std::memory_order_relaxed);
      learn_key_.store(
          (std::uint32_t{static_cast<std::uint8_t>(source)} << 16) | (std::uint32_t{channel} << 8) | number,
          std::memory_order_relaxed);
      learn_version_.store(v + 2, std::memory_order_release);
    }
  }

  MidiEvent event{std::string(port), kind, channel, number, value, ++writers->recent_counter};
  push_recent(event);
  if (auto full = pending_.first.try_send(std::move(event)); !full) {
    handler_log().warn("[MIDI] Event queue full ({} events), dropping event", kPendingLimit);
  }
}

// Keeps the newest entries: a full log loses its oldest one. Called under
// the writers' lock, so entries go in in counter order.
void MidiInputShared::push_recent(MidiEvent event) {
  for (;;) {
    auto sent = recent_ring_.first.try_send(std::move(event));
    if (sent) return;
    event = std::move(sent.error().value);
    (void)recent_ring_.second.try_receive();
  }
}

void MidiInputShared::take_pending(std::vector<MidiEvent>& out) {
  while (auto event = pending_.second.try_receive()) out.push_back(std::move(*event));
}

void MidiInputShared::take_clock(std::vector<MidiClockEvent>& out) {
  while (auto event = clock_.second.try_receive()) out.push_back(std::move(*event));
}

void MidiInputShared::take_timecode(std::vector<sync::MtcEvent>& out) {
  while (auto event = timecode_.second.try_receive()) out.push_back(std::move(*event));
}

std::shared_ptr<const std::vector<MidiEvent>> MidiInputShared::recent_events() {
  bool changed = false;
  while (auto event = recent_ring_.second.try_receive()) {
    changed = true;
    if (recent_.size() < kRecentLimit) {
      recent_.push_back(std::move(*event));
    } else {
      recent_[recent_head_] = std::move(*event);
      recent_head_ = (recent_head_ + 1) % kRecentLimit;
    }
  }
  if (changed) {
    auto copy = std::make_shared<std::vector<MidiEvent>>();
    copy->reserve(recent_.size());
    for (std::size_t i = 0; i < recent_.size(); ++i)
      copy->push_back(recent_[(recent_head_ + i) % recent_.size()]);
    recent_copy_ = std::move(copy);
  }
  return recent_copy_;
}

std::optional<MidiLearnEvent> MidiInputShared::learn_event() const {
  for (;;) {
    const std::uint32_t v1 = learn_version_.load(std::memory_order_acquire);
    if (v1 & 1) continue;
    const std::uint64_t seq = learn_sequence_.load(std::memory_order_relaxed);
    const std::uint32_t key = learn_key_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (learn_version_.load(std::memory_order_relaxed) != v1) continue;
    if (seq == 0) return std::nullopt;
    return MidiLearnEvent{seq, static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key),
                          static_cast<MidiInputSource>(key >> 16)};
  }
}

std::shared_ptr<const engine::graph::MidiValues> MidiInputShared::snapshot() {
  const std::uint64_t latest = latest_seq();
  if (latest == snapshot_seq_) return snapshot_copy_;
  auto table = std::make_shared<engine::graph::MidiValues>();
  table->reserve(entry_count());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    std::uint64_t seq;
    float value;
    for (;;) {
      const std::uint32_t v1 = slot.version.load(std::memory_order_acquire);
      if (v1 & 1) continue;
      seq = slot.sequence.load(std::memory_order_relaxed);
      value = slot.value.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (slot.version.load(std::memory_order_relaxed) == v1) break;
    }
    if (seq == 0) continue;
    const auto source = static_cast<MidiInputSource>(i / (kChannels * kNumbers));
    const auto channel = static_cast<std::uint8_t>(i / kNumbers % kChannels);
    const auto number = static_cast<std::uint8_t>(i % kNumbers);
    table->emplace(engine::graph::MidiKey{source, channel, number}, engine::graph::MidiValue{seq, value});
  }
  handler_log().trace("[MIDI INPUT NODE] snapshot read entries={} latest_seq={}", table->size(), latest);
  snapshot_seq_ = latest;
  snapshot_copy_ = std::move(table);
  return snapshot_copy_;
}

MidiHandler::MidiHandler(std::shared_ptr<SeqBackend> backend, std::unique_ptr<PortScanner> scanner,
                         MidiInputShared::Now now)
    : backend_(std::move(backend)),
      scanner_(std::move(scanner)),
      shared_(std::make_shared<MidiInputShared>(std::move(now))) {
  refresh_devices();
}

MidiHandler::~MidiHandler() = default;

void MidiHandler::refresh_devices() {
  devices = scanner_->scan();
  for (const auto& name : drop_vanished_connections(connections_, devices))
    handler_log().info("Removing stale MIDI input connection: {}", name);
  handler_log().debug("Found {} MIDI input devices", devices.size());
}

std::vector<std::string> MidiHandler::connected_ports() const {
  std::vector<std::string> names;
  names.reserve(connections_.size());
  for (const auto& [name, client] : connections_) names.push_back(name);
  return names;
}

void MidiHandler::update_connections() {
  std::vector<std::string> wanted = input_enabled;
  for (const std::string& name : clock_enabled)
    if (std::ranges::find(wanted, name) == wanted.end()) wanted.push_back(name);
  handler_log().info("[MIDI INPUT] update connections input_enabled={} clock_enabled={} connected={}",
                     quoted_list(input_enabled), quoted_list(clock_enabled), quoted_list(connected_ports()));
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (std::ranges::find(wanted, it->first) != wanted.end()) {
      ++it;
      continue;
    }
    handler_log().info("Disconnecting from MIDI port: {}", it->first);
    it = connections_.erase(it);
  }
  for (const std::string& name : wanted) {
    if (connections_.contains(name)) continue;
    auto connection = connect_port(name);
    if (!connection) {
      handler_log().warn("Failed to connect to MIDI port '{}': {}", name, connection.error());
      continue;
    }
    connections_.emplace(name, std::move(*connection));
  }
}

std::expected<std::unique_ptr<SeqClient>, std::string> MidiHandler::connect_port(const std::string& name) {
  auto client = backend_->open_client("quorvexia");
  if (!client) return std::unexpected(fmt::format("Failed to create MIDI input: {}", client.error()));
  std::optional<SeqPortInfo> found;
  for (SeqPortInfo& info : (*client)->ports()) {
    if (seq_port_readable(info) && seq_port_name(info) == name) {
      found = std::move(info);
      break;
    }
  }
  if (!found) return std::unexpected(fmt::format("Port '{}' not found", name));
  handler_log().info("[MIDI INPUT] Connecting to port '{}'", name);
  auto listening = (*client)->listen(
      *found, "quorvexia-input",
      [shared = shared_, port = name](std::span<const std::uint8_t> bytes) { shared->record(port, bytes); });
  if (!listening) return std::unexpected(fmt::format("Failed to connect: {}", listening.error()));
  handler_log().info("Connected to MIDI port: {}", name);
  return std::move(*client);
}

}  // namespace quorvexia::runtime
