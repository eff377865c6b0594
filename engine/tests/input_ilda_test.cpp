#include "engine/input/ilda_loader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/tests/temp_dir.hpp"

namespace quorvexia::engine::input {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
  b.push_back(static_cast<std::uint8_t>(v & 0xff));
}

// A section header announcing `records` records of `format`.
void header(Bytes& b, std::uint8_t format, int records) {
  const std::size_t at = b.size();
  b.resize(at + 32, 0);
  std::memcpy(b.data() + at, "ILDA", 4);
  b[at + 7] = format;
  b[at + 24] = static_cast<std::uint8_t>(records >> 8);
  b[at + 25] = static_cast<std::uint8_t>(records & 0xff);
}

void point5(Bytes& b, int x, int y, std::uint8_t status, std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
  put16(b, x);
  put16(b, y);
  b.insert(b.end(), {status, r, g, bl});
}

void point1(Bytes& b, int x, int y, std::uint8_t status, std::uint8_t index) {
  put16(b, x);
  put16(b, y);
  b.insert(b.end(), {status, index});
}

TEST(InputIlda, TrueColourRecordsKeepRedGreenBlueOrderAndBlankingBit) {
  Bytes b;
  header(b, 5, 4);
  point5(b, 0, 0, 0x00, 10, 20, 30);
  point5(b, 0, 0, 0x80, 1, 1, 1);  // last-point bit only: lit
  point5(b, 0, 0, 0x40, 1, 1, 1);
  point5(b, 0, 0, 0xC0, 1, 1, 1);
  const auto frames = load_ilda_from_bytes(b);
  ASSERT_TRUE(frames.has_value()) << frames.error();
  ASSERT_EQ(frames->size(), 1u);
  const IldaFrame& f = frames->front();
  EXPECT_EQ((std::vector<std::uint8_t>{f[0].r, f[0].g, f[0].b}), (std::vector<std::uint8_t>{10, 20, 30}));
  EXPECT_EQ((std::vector<bool>{f[0].blanked, f[1].blanked, f[2].blanked, f[3].blanked}),
            (std::vector<bool>{false, false, true, true}));
}

TEST(InputIlda, IndexedThreeDimensionalRecordMapsCoordinatesToTheFrame) {
  Bytes b;
  header(b, 0, 1);
  put16(b, -32768);
  put16(b, 32767);
  put16(b, 1234);              // z, ignored
  b.insert(b.end(), {0, 16});  // status, palette index 16 (yellow)
  const auto frames = load_ilda_from_bytes(b);
  ASSERT_TRUE(frames.has_value());
  const AuthoredPoint& p = frames->at(0).at(0);
  EXPECT_EQ(p.x, -1.0f);
  EXPECT_FLOAT_EQ(p.y, -32767.0f / 32768.0f);
  EXPECT_EQ((std::vector<int>{p.r, p.g, p.b}), (std::vector<int>{255, 255, 0}));
}

TEST(InputIlda, PaletteSectionsReplaceAndRestoreTheDefaultPalette) {
  Bytes b;
  header(b, 1, 1);
  point1(b, 0, 0, 0, 200);  // beyond the default palette: white
  header(b, 2, 2);
  b.insert(b.end(), {1, 2, 3, 4, 5, 6});
  header(b, 1, 2);
  point1(b, 0, 0, 0, 1);  // second colour of the file's palette
  point1(b, 0, 0, 0, 2);  // beyond it: white
  header(b, 2, 0);        // empty palette: default again
  header(b, 1, 1);
  point1(b, 0, 0, 0, 40);
  header(b, 0, 0);  // end of file marker adds nothing
  const auto frames = load_ilda_from_bytes(b);
  ASSERT_TRUE(frames.has_value());
  ASSERT_EQ(frames->size(), 3u);
  const auto rgb = [](const AuthoredPoint& p) { return std::vector<int>{p.r, p.g, p.b}; };
  EXPECT_EQ(rgb((*frames)[0][0]), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb((*frames)[1][0]), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(rgb((*frames)[1][1]), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(rgb((*frames)[2][0]), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(kIldaDefaultPalette[0], (Rgb8{255, 0, 0}));
  EXPECT_EQ(kIldaDefaultPalette[24], (Rgb8{0, 255, 0}));
  EXPECT_EQ(kIldaDefaultPalette[56], (Rgb8{255, 255, 255}));
  EXPECT_EQ(kIldaDefaultPalette[63], (Rgb8{255, 32, 32}));
}

TEST(InputIlda, TruncatedSectionKeepsThePointsPresent) {
  Bytes b;
  header(b, 5, 100);
  for (int i = 0; i < 40; ++i) point5(b, i, 0, 0, 255, 0, 0);
  b.push_back(0x12);  // part of a 41st record
  const auto frames = load_ilda_from_bytes(b);
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(frames->at(0).size(), 40u);
}

TEST(InputIlda, DataWithoutPointFramesFails) {
  Bytes palette_only;
  header(palette_only, 2, 1);
  palette_only.insert(palette_only.end(), {1, 2, 3});
  Bytes bad_magic;
  header(bad_magic, 5, 1);
  point5(bad_magic, 0, 0, 0, 1, 1, 1);
  bad_magic[0] = 'X';
  Bytes format3;
  header(format3, 3, 1);
  point5(format3, 0, 0, 0, 1, 1, 1);
  for (const Bytes& b : {palette_only, bad_magic, format3, Bytes{}}) {
    const auto frames = load_ilda_from_bytes(b);
    ASSERT_FALSE(frames.has_value());
    EXPECT_EQ(frames.error(), "ILDA data contains no valid frames");
  }
}

TEST(InputIlda, DamagedHeaderEndsTheFileButKeepsEarlierFrames) {
  Bytes b;
  header(b, 5, 1);
  point5(b, 0, 0, 0, 1, 1, 1);
  header(b, 7, 1);  // unsupported format: reading stops here
  point5(b, 0, 0, 0, 1, 1, 1);
  header(b, 5, 1);
  point5(b, 0, 0, 0, 1, 1, 1);
  const auto frames = load_ilda_from_bytes(b);
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(frames->size(), 1u);
}

TEST(InputIlda, FileErrorsNameThePath) {
  test::TempDir dir;
  const std::string missing = dir.file("missing.ild");
  EXPECT_EQ(load_ilda(missing).error(), "File not found: " + missing);
  EXPECT_EQ(load_ilda(dir.path().string()).error(),
            "Failed to open ILDA file '" + dir.path().string() + "': Is a directory");

  // A sparse file above the media budget is refused before it is read.
  const std::string huge = dir.write("huge.ild", "");
  std::filesystem::resize_file(huge, (std::uintmax_t{512} << 20) + 1);
  EXPECT_EQ(load_ilda(huge).error(), "Prepared media exceeds the 512 MiB memory budget");

  Bytes b;
  header(b, 5, 1);
  point5(b, 100, -100, 0, 1, 2, 3);
  const auto frames = load_ilda(dir.write("one.ild", b));
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(frames->size(), 1u);
}

}  // namespace
}  // namespace quorvexia::engine::input
