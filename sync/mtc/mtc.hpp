// MIDI Time Code: the quarter-frame and full-frame messages in raw MIDI
// bytes, one decoder per input port that assembles eight quarter frames into
// a position, and the manager that locks onto one port, reports the newest
// position of each tick and keeps the signal status. Lives on the show
// thread; nothing here locks, and a tick only allocates when a port sends
// for the first time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "dac/time/clock.hpp"
#include "sync/clock/timecode_position.hpp"
#include "sync/ltc/signal_status.hpp"

namespace quorvexia::sync {

// 0xF1 and its data byte: a piece number (high nibble) and a value.
struct MtcQuarterFrame {
  std::uint8_t data = 0;
  friend bool operator==(const MtcQuarterFrame&, const MtcQuarterFrame&) = default;
};

// F0 7F <device> 01 01 hr mn sc fr F7, kept whole.
struct MtcFullFrame {
  std::array<std::uint8_t, 10> bytes{};
  friend bool operator==(const MtcFullFrame&, const MtcFullFrame&) = default;
};

struct MtcMessage {
  std::variant<MtcQuarterFrame, MtcFullFrame> kind;

  // None for anything that is not one of the two time code messages.
  static std::optional<MtcMessage> from_bytes(std::span<const std::uint8_t> bytes);
  friend bool operator==(const MtcMessage&, const MtcMessage&) = default;
};

// One received message with the port it came in on.
struct MtcEvent {
  std::string port;
  ::quorvexia::dac::Instant received_at{};
  MtcMessage message;
};

// A decoded position; full_frame marks a locate rather than running code.
struct MtcPosition {
  TimecodePosition position;
  bool full_frame = false;
  friend bool operator==(const MtcPosition&, const MtcPosition&) = default;
};

// The frame rate of a 2-bit MTC rate code (24, 25, 29.97 drop-frame, 30).
constexpr engine::FrameRate mtc_frame_rate(unsigned code) { return static_cast<engine::FrameRate>(code & 3u); }

class MtcDecoder {
 public:
  std::array<std::optional<std::uint8_t>, 8> pieces{};
  std::optional<std::uint8_t> last_piece;

  // A full frame gives its position at once; a quarter frame gives one when
  // it completes a forward run of pieces 0 to 7.
  std::optional<MtcPosition> process_message(const MtcMessage& message);
};

class MtcManager {
 public:
  // A locked port that sent no accepted position for longer is released.
  static constexpr ::quorvexia::dac::Duration kLockTimeout = std::chrono::milliseconds(500);

  std::optional<std::string> locked_port;
  std::optional<::quorvexia::dac::Instant> last_position_at;
  std::map<std::string, MtcDecoder, std::less<>> decoders;
  LtcSignalStatus status = LtcSignalStatus::NoSignal;
  std::optional<engine::FrameRate> detected_rate;

  // Feeds one tick's events in order; returns the last accepted position.
  // `now` is the tick's instant, against which a silent lock times out.
  std::optional<MtcPosition> process_events(std::span<const MtcEvent> events, ::quorvexia::dac::Instant now);
};

}  // namespace quorvexia::sync
