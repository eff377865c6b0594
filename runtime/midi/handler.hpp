#pragma once

// The input half of the MIDI device layer. MidiHandler keeps one sequencer
// connection open for every port enabled for control input or as a clock
// source; every connection's reader thread turns each message into records
// on MidiInputShared: bounded queues of control, clock and timecode messages
// that the show thread takes once per tick, the recent-event log and the
// table of the latest value per control that graph nodes and learning read.
//
// Thread ownership: MidiHandler is created and driven on the show thread.
// MidiInputShared::record runs on the reader threads (they share one lock
// among themselves); every other MidiInputShared call belongs to the show
// thread and never locks: the queues are ring channels and the table is a
// fixed set of slots read without a lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dac/time/clock.hpp"
#include "engine/graph/controller_params.hpp"
#include "engine/graph/eval/eval_sources.hpp"
#include "engine/util/guarded.hpp"
#include "engine/util/ring_channel.hpp"
#include "runtime/midi/event.hpp"
#include "runtime/midi/mapping.hpp"
#include "runtime/midi/seq_backend.hpp"
#include "sync/mtc/mtc.hpp"

namespace quorvexia::runtime {

enum class MidiClockEventType : std::uint8_t { Clock, Start, Continue, Stop };

// "Clock", "Start", "Continue", "Stop".
std::string_view to_string(MidiClockEventType type);

struct MidiClockEvent {
  std::string port;
  ::quorvexia::dac::Instant at{};  // taken when the message arrived
  MidiClockEventType type = MidiClockEventType::Clock;
};

// The newest control touched, for learning: a control change of any value
// or a note pressed.
struct MidiLearnEvent {
  std::uint64_t sequence = 0;
  std::uint8_t channel = 0;
  std::uint8_t number = 0;
  engine::graph::MidiInputSource source = engine::graph::MidiInputSource::Cc;
  friend bool operator==(const MidiLearnEvent&, const MidiLearnEvent&) = default;
};

class MidiInputShared {
 public:
  static constexpr std::size_t kPendingLimit = 1000;
  static constexpr std::size_t kClockLimit = 5000;
  static constexpr std::size_t kTimecodeLimit = 5000;
  static constexpr std::size_t kRecentLimit = 256;
  static constexpr std::size_t kChannels = 16;
  static constexpr std::size_t kNumbers = 128;

  using Now = std::function<::quorvexia::dac::Instant()>;
  // `now` stamps clock and timecode messages; the steady clock by default.
  explicit MidiInputShared(Now now = {});

  // Records one message from `port` (reader threads).
  void record(std::string_view port, std::span<const std::uint8_t> bytes);

  // Show thread: take whole queues, appending to `out` (kept warm by the
  // caller).
  void take_pending(std::vector<MidiEvent>& out);
  void take_clock(std::vector<MidiClockEvent>& out);
  void take_timecode(std::vector<sync::MtcEvent>& out);

  // Show thread: the newest 256 recorded events, oldest first, with their
  // numbers; one shared copy until the next event.
  std::shared_ptr<const std::vector<MidiEvent>> recent_events();
  std::optional<MidiLearnEvent> learn_event() const;
  // Channel messages recorded so far.
  std::uint64_t latest_seq() const { return latest_seq_.load(std::memory_order_acquire); }
  std::size_t entry_count() const { return entries_.load(std::memory_order_acquire); }
  // The table of latest values; rebuilt only after new messages.
  std::shared_ptr<const engine::graph::MidiValues> snapshot();
  // Whether a reader thread gave up half-way through a record; its steps
  // are skipped from then on.
  bool poisoned() const { return writers_.abandoned(); }

 private:
  struct Slot {
    std::atomic<std::uint32_t> version{0};
    std::atomic<std::uint64_t> sequence{0};  // 0: never written
    std::atomic<float> value{0.0f};
  };
  struct Writers {
    std::uint64_t recent_counter = 0;
  };

  void push_recent(MidiEvent event);

  Now now_;
  engine::Guarded<Writers> writers_;
  std::array<Slot, 2 * kChannels * kNumbers> slots_;
  std::atomic<std::uint64_t> latest_seq_{0};
  std::atomic<std::size_t> entries_{0};
  std::atomic<std::uint32_t> learn_version_{0};
  std::atomic<std::uint64_t> learn_sequence_{0};  // 0: none yet
  std::atomic<std::uint32_t> learn_key_{0};       // source << 16 | channel << 8 | number

  template <class T>
  using Ring = std::pair<engine::RingSender<T>, engine::RingReceiver<T>>;
  Ring<MidiEvent> pending_ = engine::make_exact_ring_channel<MidiEvent>(kPendingLimit);
  Ring<MidiClockEvent> clock_ = engine::make_exact_ring_channel<MidiClockEvent>(kClockLimit);
  Ring<sync::MtcEvent> timecode_ = engine::make_exact_ring_channel<sync::MtcEvent>(kTimecodeLimit);
  Ring<MidiEvent> recent_ring_ = engine::make_exact_ring_channel<MidiEvent>(kRecentLimit);

  // Show thread's side of the recent log and of the table.
  std::vector<MidiEvent> recent_;  // ring of kRecentLimit, oldest at recent_head_
  std::size_t recent_head_ = 0;
  std::shared_ptr<const std::vector<MidiEvent>> recent_copy_;
  std::shared_ptr<const engine::graph::MidiValues> snapshot_copy_;
  std::uint64_t snapshot_seq_ = 0;
};

class MidiHandler {
 public:
  MidiHandler(std::shared_ptr<SeqBackend> backend, std::unique_ptr<PortScanner> scanner,
              MidiInputShared::Now now = {});
  ~MidiHandler();
  MidiHandler(const MidiHandler&) = delete;
  MidiHandler& operator=(const MidiHandler&) = delete;

  std::vector<MidiDevice> devices;
  MidiMappingPairs mappings;  // the processor reads it, the handler never does
  std::vector<std::string> input_enabled;
  std::vector<std::string> clock_enabled;

  // Rescans and closes connections whose port disappeared.
  void refresh_devices();
  // Opens and closes connections until they match the two enable lists.
  void update_connections();

  std::vector<std::string> connected_ports() const;
  bool is_connected(const std::string& port) const { return connections_.contains(port); }
  MidiInputShared& shared() { return *shared_; }
  const std::shared_ptr<MidiInputShared>& shared_ptr() const { return shared_; }

 private:
  std::expected<std::unique_ptr<SeqClient>, std::string> connect_port(const std::string& name);

  std::shared_ptr<SeqBackend> backend_;
  std::unique_ptr<PortScanner> scanner_;
  std::shared_ptr<MidiInputShared> shared_;
  SeqConnections connections_;
};

// Text of a list of names as the log lines show it: ["a", "b"].
std::string quoted_list(const std::vector<std::string>& names);

}  // namespace quorvexia::runtime
