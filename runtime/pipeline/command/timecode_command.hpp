// TimecodeCommand: the timecode transport, its source and frame rate, and the
// clip loop that follows timeline clips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "engine/show/timecode.hpp"

namespace quorvexia::runtime {

// A position on the timecode clock: a frame count at a frame rate.
struct TimecodePosition {
  std::uint64_t frames = 0;
  engine::FrameRate rate{};
};

struct TimecodeCommand {
  struct Play {};
  struct Pause {};
  struct Stop {};
  struct Seek {
    TimecodePosition position;
  };
  struct SkipFrames {
    std::int64_t frames = 0;
  };
  struct SkipSeconds {
    float seconds = 0.0f;
  };
  struct SetFrameRate {
    engine::FrameRate rate{};
  };
  struct SetSource {
    engine::TimecodeSource source{};
  };
  struct ToggleLoop {};
  struct SetLoop {
    bool on = false;
  };
  struct ToggleLockClipPlayback {};
  struct SetLockClipPlayback {
    bool on = false;
  };
  struct StartClipLoop {
    std::uint64_t timeline_clip_id = 0;
  };
  struct EndClipLoop {};
  struct ToggleClipLoop {};
  struct SetLoopClip {
    std::uint64_t timeline_clip_id = 0;
  };

  using Variant = std::variant<Play, Pause, Stop, Seek, SkipFrames, SkipSeconds, SetFrameRate, SetSource,
                               ToggleLoop, SetLoop, ToggleLockClipPlayback, SetLockClipPlayback,
                               StartClipLoop, EndClipLoop, ToggleClipLoop, SetLoopClip>;
  Variant value;
  std::size_t index() const { return value.index(); }
};

namespace timecode_command_index {
inline constexpr std::size_t kToggleLockClipPlayback = 10;
inline constexpr std::size_t kSetLoopClip = 15;
}  // namespace timecode_command_index

}  // namespace quorvexia::runtime
