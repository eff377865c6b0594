#include "engine/input/aiff_avb.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "engine/tests/temp_dir.hpp"

namespace quorvexia::engine::input {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t be32_at(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
         b[at + 3];
}
std::int16_t be16_at(const Bytes& b, std::size_t at) {
  return static_cast<std::int16_t>((b[at] << 8) | b[at + 1]);
}
std::string text_at(const Bytes& b, std::size_t at, std::size_t n) {
  return {b.begin() + at, b.begin() + at + n};
}

AvbAiffFrame three_points() {
  return {AuthoredPoint{2.0f, -1.0f, 128, 0, 255, false}, AuthoredPoint{0.5f, 0.25f, 10, 20, 30, false},
          AuthoredPoint{0.0f, 0.0f, 200, 200, 200, true}};
}

TEST(InputAiff, WritesTheDocumentedLayout) {
  test::TempDir dir;
  struct Case {
    LaserAiffChannels channels;
    std::uint32_t form_size, ssnd_size, length, appl_size;
    std::string assignment;
  };
  for (const Case& c : {Case{LaserAiffChannels::Xyrgb, 114, 58, 122, 10, "XY RGB"},
                        Case{LaserAiffChannels::Xyrgbz, 126, 68, 134, 12, "XY RGB Z"}}) {
    const std::string path = dir.file("out.aiff");
    const AvbAiffFrame frames[] = {three_points()};
    ASSERT_TRUE(write_laser_aiff_file(path, frames, c.channels, 48000, true).has_value());
    const Bytes b = test::read_bytes(path);
    ASSERT_EQ(b.size(), c.length);
    EXPECT_EQ(text_at(b, 0, 4), "FORM");
    EXPECT_EQ(be32_at(b, 4), c.form_size);
    EXPECT_EQ(text_at(b, 8, 8), "AIFFCOMM");
    EXPECT_EQ(be32_at(b, 22), 5u);  // sample frames: two markers and three points
    EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 38), (Bytes{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(text_at(b, 38, 4), "APPL");
    EXPECT_EQ(be32_at(b, 42), c.appl_size);
    EXPECT_EQ(text_at(b, 46, 4 + c.assignment.size()), "LASF" + c.assignment);
    const std::size_t ssnd = 50 + c.assignment.size();
    EXPECT_EQ(text_at(b, ssnd, 4), "SSND");
    EXPECT_EQ(be32_at(b, ssnd + 4), c.ssnd_size);

    const std::size_t n = c.channels == LaserAiffChannels::Xyrgb ? 5 : 6;
    const std::size_t data = ssnd + 16;
    const auto sample = [&](std::size_t frame, std::size_t ch) {
      return be16_at(b, data + 2 * (frame * n + ch));
    };
    EXPECT_EQ(sample(0, 2), -26214);  // scene marker
    EXPECT_EQ(sample(1, 3), 0);       // object marker: red only
    EXPECT_EQ(sample(2, 0), 32767);   // x = 2 limited to 1
    EXPECT_EQ(sample(2, 1), -32767);  // y = -1
    EXPECT_EQ(sample(2, 2), 16448);   // colour 128
    EXPECT_EQ(sample(4, 2), 0);       // blanked: dark
    if (n == 6) {
      EXPECT_EQ(sample(3, 5), -2560);
    }
  }
}

TEST(InputAiff, RefusedWriteLeavesTheExistingFileIntact) {
  test::TempDir dir;
  const std::string path = dir.write("keep.aiff", "old content");
  const AvbAiffFrame frames[] = {three_points()};
  const auto result = write_laser_aiff_file(path, frames, LaserAiffChannels::Xyrgb, 44100, true);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "AIFF laser data sample rate must be 48000, 96000, or 192000 Hz");
  EXPECT_EQ(result.error().code, std::make_error_code(std::errc::invalid_argument));
  const Bytes kept = test::read_bytes(path);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "old content");
  // Nothing is left beside it.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}),
      1);

  const auto no_folder =
      write_laser_aiff_file(dir.file("missing/x.aiff"), frames, LaserAiffChannels::Xyrgb, 96000, true);
  ASSERT_FALSE(no_folder.has_value());
  EXPECT_EQ(no_folder.error().code, std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST(InputAiff, RoundTripKeepsColoursFramesAndBlanking) {
  test::TempDir dir;
  const std::string path = dir.file("rt.aiff");
  const AvbAiffFrame frames[] = {
      three_points(), AvbAiffFrame{}, {AuthoredPoint{-0.5f, 0.5f, 0, 0, 0, false}}};
  ASSERT_TRUE(write_laser_aiff_file(path, frames, LaserAiffChannels::Xyrgbz, 192000, true).has_value());
  const auto anim = load_avb_aiff(path);
  ASSERT_TRUE(anim.has_value()) << anim.error();
  ASSERT_EQ(anim->size(), 2u);  // the empty frame leaves no frame
  const AuthoredPoint& a = (*anim)[0][0];
  EXPECT_EQ((std::vector<int>{a.r, a.g, a.b, a.blanked}), (std::vector<int>{128, 0, 255, 0}));
  EXPECT_FLOAT_EQ(a.x, 1.0f);
  EXPECT_NEAR((*anim)[0][1].y, 0.25f, 1.0f / 32767);
  EXPECT_TRUE((*anim)[0][2].blanked);
  EXPECT_EQ((*anim)[0][2].r, 0);
  EXPECT_TRUE((*anim)[1][0].blanked);  // lit black reads back blanked

  // Without markers every point lands in one frame.
  ASSERT_TRUE(write_laser_aiff_file(path, frames, LaserAiffChannels::Xyrgb, 48000, false).has_value());
  EXPECT_EQ(load_avb_aiff(path)->size(), 1u);
}

// A minimal AIFF: COMM with `channels` 16-bit channels, optional LASF text,
// SSND with the given samples.
Bytes aiff(std::uint16_t channels, const std::vector<std::vector<std::int16_t>>& samples, const char* lasf,
           std::uint16_t bits = 16) {
  Bytes b;
  const auto put = [&](std::string_view s) { b.insert(b.end(), s.begin(), s.end()); };
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
  };
  put("FORM");
  u32(0);  // not checked
  put("AIFF");
  put("COMM");
  u32(18);
  u16(channels);
  u32(static_cast<std::uint32_t>(samples.size()));
  u16(bits);
  b.insert(b.end(), 10, 0);
  if (lasf) {
    const std::string text(lasf);
    put("APPL");
    u32(static_cast<std::uint32_t>(4 + text.size()));
    put("LASF");
    put(text);
    if (text.size() % 2) b.push_back(0);
  }
  put("XTRA");  // odd-sized unknown chunk with its pad byte
  u32(3);
  b.insert(b.end(), {1, 2, 3, 0});
  put("SSND");
  std::size_t data = 0;
  for (const auto& s : samples) data += s.size() * 2;
  u32(static_cast<std::uint32_t>(8 + data));
  u32(0);
  u32(0);
  for (const auto& s : samples)
    for (std::int16_t v : s) u16(static_cast<std::uint16_t>(v));
  return b;
}

TEST(InputAiff, MarkersSplitFramesAndNeverLeaveEmptyOnes) {
  const std::int16_t m = -26214;
  const auto anim = load_avb_aiff_from_bytes(aiff(5,
                                                  {{0, 0, m, m, m},
                                                   {0, 0, m, m, m},
                                                   {0, 0, m, 0, 0},
                                                   {100, 100, 32767, 0, 0},
                                                   {0, 0, m, 0, 0},
                                                   {200, 200, 0, 32767, 0},
                                                   {0, 0, m, m, m},
                                                   {300, 300, 0, 0, 32767}},
                                                  nullptr));
  ASSERT_TRUE(anim.has_value()) << anim.error();
  ASSERT_EQ(anim->size(), 2u);
  EXPECT_EQ((*anim)[0].size(), 2u);
  EXPECT_EQ((*anim)[1].size(), 1u);
}

TEST(InputAiff, ReadingErrors) {
  const std::vector<std::vector<std::int16_t>> one = {{0, 0, 100, 100, 100}};
  const std::vector<std::vector<std::int16_t>> six = {{0, 0, 100, 100, 100, 0}};
  const std::vector<std::vector<std::int16_t>> eight = {{0, 0, 100, 100, 100, 0, 0, 0}};
  Bytes truncated = aiff(5, one, "XY RGB");
  truncated.resize(truncated.size() - 4);
  Bytes short_data = aiff(5, one, "XY RGB");
  short_data[22 + 3] = 2;  // COMM says two sample frames
  struct Case {
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {
      {Bytes{'F', 'O', 'R', 'M'}, "Not an AIFF FORM file"},
      {truncated, "AIFF chunk extends past end of file"},
      {short_data, "AIFF SSND data is shorter than COMM sample count"},
      {aiff(4, {{0, 0, 0, 0}}, nullptr), "AIFF/AVB requires at least 5 channels, found 4"},
      {aiff(5, one, nullptr, 8), "AIFF/AVB requires 16, 24, or 32-bit signed integer samples, found 8"},
      {aiff(5, {}, nullptr), "AIFF file has no SSND sample data"},
      {aiff(6, six, "XY RGB"), "LASF channel assignment 'XY RGB' describes 5 channels but COMM declares 6"},
      {aiff(5, one, "xy rgb"),
       "Unsupported LASF channel assignment 'xy rgb'; supported assignments are XY RGB, XY RGB Z, XY RGB E, "
       "and "
       "XY RGB Z E D"},
      {aiff(5, one, "XY RGB \xff"), "LASF channel assignment is not valid UTF-8"},
      {aiff(5, {{0, 0, -26214, -26214, -26214}, {0, 0, -26214, 0, 0}}, "XY RGB"),
       "AIFF/AVB data contains no valid point frames"},
  };
  for (const Case& c : cases) {
    const auto anim = load_avb_aiff_from_bytes(c.bytes);
    ASSERT_FALSE(anim.has_value()) << c.error;
    EXPECT_EQ(anim.error(), c.error);
  }
  EXPECT_TRUE(load_avb_aiff_from_bytes(aiff(8, eight, " XY RGB Z E D ")).has_value());
  EXPECT_TRUE(load_avb_aiff_from_bytes(aiff(5, one, nullptr)).has_value());
  EXPECT_TRUE(load_avb_aiff_from_bytes(aiff(6, six, "XY RGB E")).has_value());
}

TEST(InputAiff, PcmSamplesScaleToUnitRange) {
  const Bytes s24 = {0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00};
  EXPECT_EQ(*read_pcm_channel(s24, 24, 0), 1.0f);
  EXPECT_EQ(*read_pcm_channel(s24, 24, 1), -1.0f);
  const Bytes s32 = {0xC0, 0x00, 0x00, 0x00};
  EXPECT_NEAR(*read_pcm_channel(s32, 32, 0), -0.5f, 1e-6f);
  EXPECT_EQ(read_pcm_channel(s24, 24, 2).error(), "AIFF sample is truncated");
  EXPECT_EQ(read_pcm_channel(s24, 24, SIZE_MAX).error(), "AIFF channel offset overflow");
}

TEST(InputAiff, ExtendedFloatAndChannelNames) {
  EXPECT_EQ(f64_to_ieee_extended(96000.0),
            (std::array<std::uint8_t, 10>{0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f64_to_ieee_extended(192000.0),
            (std::array<std::uint8_t, 10>{0x40, 0x10, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f64_to_ieee_extended(0.0), (std::array<std::uint8_t, 10>{}));
  EXPECT_EQ(f64_to_ieee_extended(-1.0)[0], 0xBF);

  EXPECT_EQ(*json::from_text<LaserAiffChannels>(R"("Xyrgbi")"), LaserAiffChannels::Xyrgbz);
  EXPECT_EQ(*json::from_text<LaserAiffChannels>(R"("Xyrgb")"), LaserAiffChannels::Xyrgb);
  EXPECT_EQ(json::from_text<LaserAiffChannels>(R"("Xy")").error().message,
            "unknown variant `Xy`, expected one of `Xyrgb`, `Xyrgbi`, `Xyrgbz`");
  EXPECT_EQ(json::to_json_text(LaserAiffChannels::Xyrgbz), R"("Xyrgbz")");
}

}  // namespace
}  // namespace quorvexia::engine::input
