#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/loader.hpp"
#include "engine/tests/temp_dir.hpp"

namespace input_image_loader_test {

using namespace quorvexia::engine;

// 2 × 1 grey PNG with levels 0 and 200.
const std::vector<std::uint8_t> kGreyPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xd1, 0x49, 0x20, 0x56, 0x00,
    0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x38, 0x01, 0x00, 0x00, 0xcb, 0x00,
    0xc9, 0x69, 0xc8, 0xc3, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// 1 × 1 16-bit RGB PNG with channels 0xffff, 0x8000, 0x0101.
const std::vector<std::uint8_t> kRgb16Png = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x10, 0x02, 0x00, 0x00, 0x00, 0xc0,
    0xe7, 0x8f, 0x9d, 0x00, 0x00, 0x00, 0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xff, 0xbf, 0x81, 0x81, 0x91, 0x11, 0x00, 0x0c, 0xff, 0x02, 0x81, 0x9f, 0x3c, 0x6b, 0xdb,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A bottom-up 24-bit BMP, rows given top to bottom as RGB triples.
std::vector<std::uint8_t> bmp24(std::int32_t w, std::int32_t h,
                                const std::vector<std::uint8_t>& rgb_top_down) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> b = {'B', 'M'};
  put32(b, 54 + stride * h);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(w));
  put32(b, static_cast<std::uint32_t>(h));
  put16(b, 1);
  put16(b, 24);
  for (int i = 0; i < 6; ++i) {
    put32(b, 0);
  }
  for (int row = h - 1; row >= 0; --row) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &rgb_top_down[(row * w + x) * 3];
      b.insert(b.end(), {p[2], p[1], p[0]});
    }
    b.resize(b.size() + (stride - w * 3), 0);
  }
  return b;
}

std::vector<std::uint8_t> pixels_of(const input::LoadedImage& img) { return *img.pixels; }

TEST(ImageLoader, PngGreyAnd16BitBecomeRgba) {
  test::TempDir dir;
  auto grey = input::load_image(dir.write("g.PNG", kGreyPng));
  ASSERT_TRUE(grey.has_value()) << grey.error();
  EXPECT_EQ(grey->width, 2u);
  EXPECT_EQ(grey->height, 1u);
  EXPECT_EQ(pixels_of(*grey), (std::vector<std::uint8_t>{0, 0, 0, 255, 200, 200, 200, 255}));

  auto rgb16 = input::load_image(dir.write("c.png", kRgb16Png));
  ASSERT_TRUE(rgb16.has_value()) << rgb16.error();
  EXPECT_EQ(pixels_of(*rgb16), (std::vector<std::uint8_t>{255, 128, 1, 255}));
}

TEST(ImageLoader, BmpRowsComeTopDown) {
  test::TempDir dir;
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  auto img = input::load_image(dir.write("x.bmp", bmp24(3, 2, rgb)));
  ASSERT_TRUE(img.has_value()) << img.error();
  ASSERT_EQ(img->width, 3u);
  ASSERT_EQ(img->height, 2u);
  const auto px = pixels_of(*img);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(px[i * 4], rgb[i * 3]);
    EXPECT_EQ(px[i * 4 + 1], rgb[i * 3 + 1]);
    EXPECT_EQ(px[i * 4 + 2], rgb[i * 3 + 2]);
    EXPECT_EQ(px[i * 4 + 3], 255);
  }
}

TEST(ImageLoader, FailuresNameThePath) {
  test::TempDir dir;
  const std::string jpg = dir.write("png-data.jpg", kGreyPng);
  const std::string missing = dir.file("missing.png");
  const std::string bare = dir.write("noext", kGreyPng);
  const std::string unknown = dir.write("a.ild", kGreyPng);
  struct Case {
    std::string path;
    std::string reason_part;
  };
  for (const Case& c : {Case{jpg, ""}, Case{missing, "No such file or directory"}, Case{bare, "format"},
                        Case{unknown, "format"}}) {
    auto img = input::load_image(c.path);
    ASSERT_FALSE(img.has_value()) << c.path;
    const std::string prefix = "Failed to load image '" + c.path + "': ";
    EXPECT_EQ(img.error().rfind(prefix, 0), 0u) << img.error();
    EXPECT_NE(img.error().find(c.reason_part), std::string::npos) << img.error();
    EXPECT_GT(img.error().size(), prefix.size());
  }
}

TEST(ImageLoader, OversizedPicturesAreRefusedBeforeDecoding) {
  EXPECT_TRUE(input::check_decoded_size(16384, 8192).has_value());
  EXPECT_EQ(input::check_decoded_size(16385, 1).error(), "image larger than 16384 pixels");
  EXPECT_EQ(input::check_decoded_size(1, 16385).error(), "image larger than 16384 pixels");
  EXPECT_FALSE(input::check_decoded_size(16384, 16384).has_value());  // 1 GiB of RGBA
  // A BMP header claiming 20000 × 1 fails on its size, not on its missing pixels.
  test::TempDir dir;
  auto b = bmp24(1, 1, {1, 2, 3});
  b[18] = 0x20;
  b[19] = 0x4e;  // width 20000
  auto img = input::load_image(dir.write("big.bmp", b));
  ASSERT_FALSE(img.has_value());
  EXPECT_NE(img.error().find("image larger than 16384 pixels"), std::string::npos) << img.error();
}

}  // namespace input_image_loader_test
