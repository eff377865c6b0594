#include "engine/input/ilda_loader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/input/media_file.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::input {

const std::array<Rgb8, 64> kIldaDefaultPalette = {{
    {255, 0, 0},     {255, 16, 0},    {255, 32, 0},    {255, 48, 0},    {255, 64, 0},    {255, 80, 0},
    {255, 96, 0},    {255, 112, 0},   {255, 128, 0},   {255, 144, 0},   {255, 160, 0},   {255, 176, 0},
    {255, 192, 0},   {255, 208, 0},   {255, 224, 0},   {255, 240, 0},   {255, 255, 0},   {224, 255, 0},
    {192, 255, 0},   {160, 255, 0},   {128, 255, 0},   {96, 255, 0},    {64, 255, 0},    {32, 255, 0},
    {0, 255, 0},     {0, 255, 36},    {0, 255, 73},    {0, 255, 109},   {0, 255, 146},   {0, 255, 182},
    {0, 255, 219},   {0, 255, 255},   {0, 227, 255},   {0, 198, 255},   {0, 170, 255},   {0, 142, 255},
    {0, 113, 255},   {0, 85, 255},    {0, 56, 255},    {0, 28, 255},    {0, 0, 255},     {32, 0, 255},
    {64, 0, 255},    {96, 0, 255},    {128, 0, 255},   {160, 0, 255},   {192, 0, 255},   {224, 0, 255},
    {255, 0, 255},   {255, 32, 255},  {255, 64, 255},  {255, 96, 255},  {255, 128, 255}, {255, 160, 255},
    {255, 192, 255}, {255, 224, 255}, {255, 255, 255}, {255, 224, 224}, {255, 192, 192}, {255, 160, 160},
    {255, 128, 128}, {255, 96, 96},   {255, 64, 64},   {255, 32, 32},
}};

namespace {

constexpr std::size_t kHeaderSize = 32;

// Record size of each format code; 0 for codes that are not read.
constexpr std::size_t record_size(std::uint8_t format) {
  switch (format) {
    case 0:
      return 8;
    case 1:
      return 6;
    case 2:
      return 3;
    case 4:
      return 10;
    case 5:
      return 8;
    default:
      return 0;
  }
}

std::int16_t be_i16(const std::uint8_t* p) { return static_cast<std::int16_t>((p[0] << 8) | p[1]); }

struct Section {
  std::uint8_t format = 0;
  std::size_t records = 0;
  std::size_t data = 0;  // offset of the first record
};

// The section whose header starts at `at`, or nothing at the end of the data,
// at a wrong magic or at an unsupported format code.
std::optional<Section> read_header(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (bytes.size() - at < kHeaderSize) return std::nullopt;
  const std::uint8_t* h = bytes.data() + at;
  if (std::memcmp(h, "ILDA", 4) != 0) return std::nullopt;
  if (record_size(h[7]) == 0) return std::nullopt;
  return Section{h[7], static_cast<std::size_t>((h[24] << 8) | h[25]), at + kHeaderSize};
}

AuthoredPoint convert_point(std::uint8_t format, const std::uint8_t* rec, std::span<const Rgb8> palette) {
  const bool three_d = format == 0 || format == 4;
  const std::uint8_t* status = rec + (three_d ? 6 : 4);
  AuthoredPoint p;
  p.x = static_cast<float>(be_i16(rec)) / 32768.0f;
  p.y = -static_cast<float>(be_i16(rec + 2)) / 32768.0f;
  p.blanked = (*status & 0x40) != 0;
  if (format == 4 || format == 5) {
    p.r = status[1];
    p.g = status[2];
    p.b = status[3];
  } else {
    const std::uint8_t index = status[1];
    const Rgb8 c = index < palette.size() ? palette[index] : Rgb8{255, 255, 255};
    p.r = c.r;
    p.g = c.g;
    p.b = c.b;
  }
  return p;
}

}  // namespace

std::expected<std::vector<IldaFrame>, std::string> load_ilda_from_bytes(std::span<const std::uint8_t> bytes) {
  std::vector<Rgb8> palette(kIldaDefaultPalette.begin(), kIldaDefaultPalette.end());
  std::vector<IldaFrame> frames;
  std::size_t at = 0;
  while (auto section = read_header(bytes, at)) {
    const std::size_t size = record_size(section->format);
    // Records actually present: a header may announce more than the file holds.
    const std::size_t present = std::min(section->records, (bytes.size() - section->data) / size);
    const std::uint8_t* rec = bytes.data() + section->data;
    if (section->format == 2) {
      std::vector<Rgb8> colours;
      colours.reserve(present);
      for (std::size_t i = 0; i < present; ++i, rec += size) colours.push_back(Rgb8{rec[0], rec[1], rec[2]});
      if (colours.empty()) {
        palette.assign(kIldaDefaultPalette.begin(), kIldaDefaultPalette.end());
      } else {
        palette = std::move(colours);
      }
    } else {
      IldaFrame frame;
      frame.reserve(present);
      for (std::size_t i = 0; i < present; ++i, rec += size)
        frame.push_back(convert_point(section->format, rec, palette));
      if (!frame.empty()) frames.push_back(std::move(frame));
    }
    // The next header follows the announced records, wherever reading stopped.
    at = section->data + section->records * size;
    if (at > bytes.size()) break;
  }
  if (frames.empty()) return std::unexpected(std::string("ILDA data contains no valid frames"));
  return frames;
}

std::expected<std::vector<IldaFrame>, std::string> load_ilda(const std::string& path) {
  auto bytes = read_media_file(path);
  if (!bytes)
    return std::unexpected(describe(bytes.error(), path, "Failed to open ILDA file '{path}': {reason}"));
  auto frames = load_ilda_from_bytes(*bytes);
  if (frames) {
    static const auto& logger = log::get("quorvexia_engine::engine::input::ilda_loader");
    logger.info("Loaded ILDA file '{}': {} frames", path, frames->size());
  }
  return frames;
}

}  // namespace quorvexia::engine::input
