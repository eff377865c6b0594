#include "engine/input/aiff_avb.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/input/media_file.hpp"
#include "engine/json/record.hpp"
#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::input {

namespace {

const log::Logger& logger() {
  static const auto& l = log::get("quorvexia_engine::engine::input::aiff_avb");
  return l;
}

// ---- JSON ---------------------------------------------------------------------

constexpr std::string_view kChannelNames[] = {"Xyrgb", "Xyrgbz"};
constexpr json::Alias kChannelAliases[] = {{"Xyrgbi", 1}};
constexpr std::string_view kChannelExpected[] = {"Xyrgb", "Xyrgbi", "Xyrgbz"};
const json::EnumSpec kChannelSpec{kChannelNames, kChannelAliases, kChannelExpected};

// ---- writing ------------------------------------------------------------------

constexpr std::uint32_t kSampleRates[] = {48000, 96000, 192000};
constexpr std::int16_t kMarkerLevel = -26214;  // -0.8 of full scale
constexpr std::int16_t kZLevel = -2560;

// Writes through an 8192-byte buffer into a file descriptor it owns.
class BufferedFile {
 public:
  explicit BufferedFile(int fd) : fd_(fd) {}
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  ~BufferedFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool ok() const { return !error_; }
  std::error_code error() const { return error_; }

  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0 && ok()) {
      if (used_ == buffer_.size()) flush();
      const std::size_t take = std::min(n, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
    }
  }
  void text(std::string_view s) { bytes(s.data(), s.size()); }
  void u16(std::uint16_t v) {
    const std::uint8_t b[] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    bytes(b, 2);
  }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  }

  void flush() {
    std::size_t done = 0;
    while (ok() && done < used_) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
      if (n < 0) {
        if (errno != EINTR) error_ = std::error_code(errno, std::generic_category());
        continue;
      }
      done += static_cast<std::size_t>(n);
    }
    used_ = 0;
  }

  // Flushes and closes; the first error met is kept.
  void close() {
    flush();
    if (fd_ >= 0 && ::close(fd_) != 0 && ok()) error_ = std::error_code(errno, std::generic_category());
    fd_ = -1;
  }

 private:
  int fd_;
  std::array<std::uint8_t, 8192> buffer_{};
  std::size_t used_ = 0;
  std::error_code error_;
};

int extra_channels(LaserAiffChannels c) { return c == LaserAiffChannels::Xyrgbz ? 1 : 0; }

std::string_view assignment_text(LaserAiffChannels c) {
  return c == LaserAiffChannels::Xyrgbz ? "XY RGB Z" : "XY RGB";
}

void write_appl_chunk(BufferedFile& w, LaserAiffChannels c) {
  w.text("APPL");
  w.u32(static_cast<std::uint32_t>(10 + 2 * extra_channels(c)));
  w.text("LASF");
  w.text(assignment_text(c));
}

void write_sample(BufferedFile& w, LaserAiffChannels c, std::int16_t x, std::int16_t y, std::int16_t r,
                  std::int16_t g, std::int16_t b) {
  w.i16(x);
  w.i16(y);
  w.i16(r);
  w.i16(g);
  w.i16(b);
  if (c == LaserAiffChannels::Xyrgbz) w.i16(kZLevel);
}

void write_scene_marker_sample(BufferedFile& w, LaserAiffChannels c) {
  write_sample(w, c, 0, 0, kMarkerLevel, kMarkerLevel, kMarkerLevel);
}
void write_object_marker_sample(BufferedFile& w, LaserAiffChannels c) {
  write_sample(w, c, 0, 0, kMarkerLevel, 0, 0);
}

// A value of at most 1 on the 16-bit sample scale, rounded half away from zero.
std::int16_t quantise(float v) {
  return saturating_cast<std::int16_t>(round_half_away(static_cast<double>(std::min(v, 1.0f)) * 32767.0));
}
std::int16_t quantise_coordinate(float v) { return quantise(std::max(v, -1.0f)); }
std::int16_t quantise_colour(std::uint8_t c) { return quantise(static_cast<float>(c) / 255.0f); }

AiffWriteError invalid_input(std::string message) {
  return AiffWriteError{std::make_error_code(std::errc::invalid_argument), std::move(message)};
}
AiffWriteError os_error(std::error_code code) { return AiffWriteError{code, code.message()}; }

// Opens a fresh file beside `path` for the new content.
int open_temporary(const std::string& path, std::string& temp_path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = fmt::format("{}.partial-{}-{}", path, ::getpid(), counter.fetch_add(1));
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// ---- reading ------------------------------------------------------------------

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool in_marker_range(float v) { return v >= -0.801f && v <= -0.5f; }

std::uint8_t colour_from_sample(float v) { return color_channel_u8(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_space(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_space(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t word_channels(std::string_view w) {
  if (w == "XY" || w == "SD") return 2;
  if (w == "RGB" || w == "CIE") return 3;
  if (w == "C" || w == "D" || w == "E" || w == "L" || w == "Y" || w == "Z") return 1;
  return 0;
}

bool supported_assignment(const std::vector<std::string_view>& w) {
  using List = std::vector<std::string_view>;
  return w == List{"XY", "RGB"} || w == List{"XY", "RGB", "Z"} || w == List{"XY", "RGB", "E"} ||
         w == List{"XY", "RGB", "Z", "E", "D"};
}

std::expected<void, std::string> check_assignment(std::string_view assignment, std::size_t channels) {
  const auto words = split_words(assignment);
  if (!supported_assignment(words))
    return std::unexpected(fmt::format(
        "Unsupported LASF channel assignment '{}'; supported assignments are XY RGB, XY RGB Z, XY RGB E, "
        "and XY RGB Z E D",
        assignment));
  std::size_t sum = 0;
  for (std::string_view w : words) sum += word_channels(w);
  if (sum != channels)
    return std::unexpected(
        fmt::format("LASF channel assignment '{}' describes {} channels but COMM declares {}", assignment,
                    sum, channels));
  return {};
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, LaserAiffChannels& out) {
  return json::read_enum(r, v, kChannelSpec, out);
}
void write_json(json::Writer& w, LaserAiffChannels v) { json::write_enum(w, kChannelSpec, v); }

std::array<std::uint8_t, 10> f64_to_ieee_extended(double v) {
  std::array<std::uint8_t, 10> out{};
  if (v == 0.0) return out;
  const double mag = std::fabs(v);
  auto e = saturating_cast<std::int32_t>(std::floor(std::log2(mag)));
  double m = mag / std::exp2(static_cast<double>(e));
  if (m >= 2.0) {
    m /= 2.0;
    ++e;
  }
  const auto biased = static_cast<std::uint16_t>((e + 16383) | (v < 0 ? 0x8000 : 0));
  out[0] = static_cast<std::uint8_t>(biased >> 8);
  out[1] = static_cast<std::uint8_t>(biased);
  const auto mantissa = saturating_cast<std::uint64_t>(m * 9223372036854775808.0);
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<std::uint8_t>(mantissa >> (56 - 8 * i));
  return out;
}

std::expected<void, AiffWriteError> write_laser_aiff_file(const std::string& path,
                                                          std::span<const AvbAiffFrame> frames,
                                                          LaserAiffChannels channels,
                                                          std::uint32_t sample_rate, bool markers) {
  if (std::find(std::begin(kSampleRates), std::end(kSampleRates), sample_rate) == std::end(kSampleRates))
    return std::unexpected(invalid_input("AIFF laser data sample rate must be 48000, 96000, or 192000 Hz"));

  const std::uint64_t c = static_cast<std::uint64_t>(extra_channels(channels));
  const std::uint64_t n = 5 + c;
  std::uint64_t points = 0;
  for (const AvbAiffFrame& f : frames) points += f.size();
  const std::uint64_t samples = points + (markers ? 2 * std::uint64_t{frames.size()} : 0);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Checked in steps so that no product can wrap.
  if (samples > kMax || 2 * n * samples + 2 * c + 64 > kMax)
    return std::unexpected(invalid_input("Recording too large for AIFF format (exceeds 4 GB)"));
  const std::uint64_t data = 2 * n * samples;

  std::string temp_path;
  const int fd = open_temporary(path, temp_path);
  if (fd < 0) return std::unexpected(os_error(std::error_code(errno, std::generic_category())));
  BufferedFile w(fd);

  w.text("FORM");
  w.u32(static_cast<std::uint32_t>(data + 2 * c + 64));
  w.text("AIFF");
  w.text("COMM");
  w.u32(18);
  w.u16(static_cast<std::uint16_t>(n));
  w.u32(static_cast<std::uint32_t>(samples));
  w.u16(16);
  const auto rate = f64_to_ieee_extended(static_cast<double>(sample_rate));
  w.bytes(rate.data(), rate.size());
  write_appl_chunk(w, channels);
  w.text("SSND");
  w.u32(static_cast<std::uint32_t>(data + 8));
  w.u32(0);
  w.u32(0);
  for (const AvbAiffFrame& frame : frames) {
    if (markers) {
      write_scene_marker_sample(w, channels);
      write_object_marker_sample(w, channels);
    }
    for (const LaserAiffPoint& p : frame) {
      const bool dark = p.blanked;
      write_sample(w, channels, quantise_coordinate(p.x), quantise_coordinate(p.y),
                   dark ? 0 : quantise_colour(p.r), dark ? 0 : quantise_colour(p.g),
                   dark ? 0 : quantise_colour(p.b));
    }
    if (!w.ok()) break;
  }
  w.close();
  if (!w.ok() || std::rename(temp_path.c_str(), path.c_str()) != 0) {
    const std::error_code code = w.ok() ? std::error_code(errno, std::generic_category()) : w.error();
    std::remove(temp_path.c_str());
    return std::unexpected(os_error(code));
  }
  return {};
}

std::expected<float, std::string> read_pcm_channel(std::span<const std::uint8_t> frame, std::uint16_t bits,
                                                   std::size_t channel) {
  const std::size_t width = bits / 8;
  if (width != 0 && channel > std::numeric_limits<std::size_t>::max() / width)
    return std::unexpected(std::string("AIFF channel offset overflow"));
  const std::size_t start = channel * width;
  if (start > frame.size() || frame.size() - start < width)
    return std::unexpected(std::string("AIFF sample is truncated"));
  const std::uint8_t* p = frame.data() + start;
  std::int64_t sample = 0;
  switch (bits) {
    case 16:
      sample = static_cast<std::int16_t>(be16(p));
      break;
    case 24:
      sample = (std::int32_t{static_cast<std::int8_t>(p[0])} << 16) | (std::int32_t{p[1]} << 8) | p[2];
      break;
    case 32:
      sample = static_cast<std::int32_t>(be32(p));
      break;
    default:
      return std::unexpected(
          fmt::format("AIFF/AVB requires 16, 24, or 32-bit signed integer samples, found {}", bits));
  }
  const double full = std::exp2(static_cast<double>(bits - 1)) - 1.0;
  return static_cast<float>(std::clamp(static_cast<double>(sample) / full, -1.0, 1.0));
}

std::expected<AvbAiffAnimation, std::string> load_avb_aiff_from_bytes(std::span<const std::uint8_t> bytes) {
  using Fail = std::unexpected<std::string>;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "FORM", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "AIFF", 4) != 0)
    return Fail("Not an AIFF FORM file");

  std::size_t channels = 0;
  std::uint32_t sample_frames = 0;
  std::uint16_t bits = 0;
  std::span<const std::uint8_t> sound;
  std::uint32_t data_offset = 0;
  std::optional<std::string> assignment;

  std::size_t at = 12;
  while (at <= bytes.size() && bytes.size() - at >= 8) {
    const std::uint8_t* head = bytes.data() + at;
    const std::uint32_t size = be32(head + 4);
    if (size > bytes.size() - at - 8) return Fail("AIFF chunk extends past end of file");
    const std::span<const std::uint8_t> chunk = bytes.subspan(at + 8, size);
    const std::string_view id(reinterpret_cast<const char*>(head), 4);
    if (id == "COMM") {
      if (size < 18) return Fail("AIFF COMM chunk is too short");
      channels = be16(chunk.data());
      sample_frames = be32(chunk.data() + 2);
      bits = be16(chunk.data() + 6);
    } else if (id == "SSND") {
      if (size < 8) return Fail("AIFF SSND chunk is too short");
      data_offset = be32(chunk.data());
      sound = chunk.subspan(8);
    } else if (id == "APPL" && size >= 4 && std::memcmp(chunk.data(), "LASF", 4) == 0) {
      const std::string_view text(reinterpret_cast<const char*>(chunk.data() + 4), size - 4);
      if (!is_valid_utf8(text)) return Fail("LASF channel assignment is not valid UTF-8");
      assignment = std::string(trim(text));
    }
    at += 8 + std::size_t{size} + (size & 1u);
  }

  if (channels < 5) return Fail(fmt::format("AIFF/AVB requires at least 5 channels, found {}", channels));
  if (bits != 16 && bits != 24 && bits != 32)
    return Fail(fmt::format("AIFF/AVB requires 16, 24, or 32-bit signed integer samples, found {}", bits));
  if (sound.empty()) return Fail("AIFF file has no SSND sample data");
  if (assignment) {
    if (auto ok = check_assignment(*assignment, channels); !ok) return Fail(ok.error());
  } else {
    logger().warn("Loading AIFF without LASF application chunk as laser XYRGB data");
  }
  if (data_offset > sound.size()) return Fail("AIFF SSND offset extends past sample data");
  const std::size_t frame_size = (bits / 8u) * channels;
  const std::span<const std::uint8_t> samples = sound.subspan(data_offset);
  // Compared by division: the declared count is never trusted for a product.
  if (sample_frames > 0 && samples.size() / frame_size < sample_frames)
    return Fail("AIFF SSND data is shorter than COMM sample count");

  AvbAiffAnimation frames;
  AvbAiffFrame current;
  for (std::size_t i = 0; i < sample_frames; ++i) {
    const std::span<const std::uint8_t> frame = samples.subspan(i * frame_size, frame_size);
    float v[5];
    for (std::size_t ch = 0; ch < 5; ++ch) {
      auto value = read_pcm_channel(frame, bits, ch);
      if (!value) return Fail(value.error());
      v[ch] = *value;
    }
    const bool r_mark = in_marker_range(v[2]), g_mark = in_marker_range(v[3]), b_mark = in_marker_range(v[4]);
    if (r_mark && g_mark && b_mark) {
      if (!current.empty()) frames.push_back(std::move(current));
      current.clear();
      continue;
    }
    if (r_mark || g_mark || b_mark) continue;  // object markers and stray marker levels
    LaserAiffPoint p;
    p.x = v[0];
    p.y = v[1];
    p.r = colour_from_sample(v[2]);
    p.g = colour_from_sample(v[3]);
    p.b = colour_from_sample(v[4]);
    p.blanked = p.r == 0 && p.g == 0 && p.b == 0;
    current.push_back(p);
  }
  if (!current.empty()) frames.push_back(std::move(current));
  if (frames.empty()) return Fail("AIFF/AVB data contains no valid point frames");
  return frames;
}

std::expected<AvbAiffAnimation, std::string> load_avb_aiff(const std::string& path) {
  auto bytes = read_media_file(path);
  if (!bytes)
    return std::unexpected(describe(bytes.error(), path, "Failed to read AIFF file '{path}': {reason}"));
  auto frames = load_avb_aiff_from_bytes(*bytes);
  if (frames) logger().info("Loaded AIFF/AVB file '{}': {} frames", path, frames->size());
  return frames;
}

}  // namespace quorvexia::engine::input
