// Text form, parsing and day length of timecode positions.
#include "sync/clock/timecode_position.hpp"

#include <fmt/format.h>

#include <array>

#include "engine/graph/controller_params.hpp"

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

std::optional<std::uint64_t> frames_from_labels(unsigned hours, unsigned minutes, unsigned seconds,
                                                unsigned frames, engine::FrameRate rate) {
  if (hours >= 24 || minutes >= 60 || seconds >= 60 || frames >= engine::nominal_fps(rate)) return std::nullopt;
  if (engine::is_drop_frame(rate)) {
    // Labels 00 and 01 do not exist in the first second of a minute, except
    // every tenth minute.
    if (frames < 2 && seconds == 0 && minutes % 10 != 0) return std::nullopt;
    const std::uint64_t total_minutes = 60ull * hours + minutes;
    return frames + 30ull * seconds + 1798ull * minutes + 107880ull * hours + 2 * (total_minutes / 10);
  }
  const std::uint64_t fps = engine::nominal_fps(rate);
  return frames + fps * (seconds + 60ull * minutes + 3600ull * hours);
}

namespace {
// One field: ASCII digits after at most one "+", the value within 8 bits.
std::optional<unsigned> read_field(std::string_view f) {
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  if (f.empty()) return std::nullopt;
  unsigned v = 0;
  for (const char c : f) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 255) return std::nullopt;
  }
  return v;
}
}  // namespace

std::optional<TimecodePosition> TimecodePosition::parse_hmsf(std::string_view text, engine::FrameRate rate) {
  text = engine::graph::trim_unicode_whitespace(text);
  std::array<unsigned, 4> fields{};
  std::size_t n = 0;
  while (true) {
    const std::size_t cut = text.find_first_of(":;");
    if (n == fields.size()) return std::nullopt;
    const auto v = read_field(text.substr(0, cut));
    if (!v) return std::nullopt;
    fields[n++] = *v;
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  if (n != fields.size()) return std::nullopt;
  const auto count = frames_from_labels(fields[0], fields[1], fields[2], fields[3], rate);
  if (!count) return std::nullopt;
  return TimecodePosition{*count, rate};
}

}  // namespace quorvexia::sync
