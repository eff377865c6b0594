// Text form and day length of timecode positions.
#include "sync/clock/timecode_position.hpp"

#include <fmt/format.h>

namespace quorvexia::sync {

std::uint64_t max_position(engine::FrameRate rate) {
  switch (rate) {
    case engine::FrameRate::Fps24:
      return 2073599;
    case engine::FrameRate::Fps25:
      return 2159999;
    case engine::FrameRate::Fps2997DropFrame:
      return 2589407;
    case engine::FrameRate::Fps30NonDrop:
      break;
  }
  return 2591999;
}

std::string format_timecode(std::uint64_t frames, engine::FrameRate rate) {
  if (engine::is_drop_frame(rate)) {
    const std::uint64_t blocks = frames / 17982;
    const std::uint64_t rest = frames % 17982;
    std::uint64_t minutes = 10 * blocks;
    std::uint64_t label = rest;
    if (rest >= 1800) {
      const std::uint64_t k = (rest - 1800) / 1798;
      minutes += k + 1;
      label = rest - 1798 * (k + 1);
    }
    return fmt::format("{:02}:{:02}:{:02};{:02}", (minutes / 60) % 256, minutes % 60, label / 30, label % 30);
  }
  const std::uint64_t fps = engine::nominal_fps(rate);
  const std::uint64_t seconds = frames / fps;
  return fmt::format("{:02}:{:02}:{:02}:{:02}", (seconds / 3600) % 256, (seconds / 60) % 60, seconds % 60,
                     frames % fps);
}

}  // namespace quorvexia::sync
