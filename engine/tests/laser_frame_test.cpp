#include <gtest/gtest.h>

#include "engine/laser/laser_frame.hpp"

namespace quorvexia::engine::laser {
namespace laser_frame_test {

LaserPoints lit_points(std::size_t n) {
  LaserPoints pts;
  for (std::size_t i = 0; i < n; ++i)
    pts.push_back(LaserPoint{0.01f * static_cast<float>(i), 0.5f, 100, 200, 300, 65535});
  return pts;
}

TEST(LaserFrame, PadsWithBlankedCopiesOfTheLastPosition) {
  LaserFrame f = LaserFrame::make(30000, lit_points(40));
  f.pad_to_min_points();
  ASSERT_EQ(f.size(), 100u);
  EXPECT_EQ(f.unpadded_len, 40u);
  for (std::size_t i = 40; i < 100; ++i) EXPECT_EQ((*f.points)[i], LaserPoint::blank_at(0.39f, 0.5f));
  EXPECT_EQ((*f.points)[39], lit_points(40)[39]);

  LaserFrame one = LaserFrame::make(30000, lit_points(1));
  one.pad_to_min_points();
  EXPECT_EQ(one.size(), 100u);
  EXPECT_FALSE((*one.points)[0].is_blank());
  EXPECT_TRUE((*one.points)[99].is_blank());
}

TEST(LaserFrame, LeavesEmptyAndLongFramesAlone) {
  LaserFrame empty = LaserFrame::make(30000, {});
  empty.pad_to_min_points();
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_FALSE(empty.unpadded_len);
  LaserFrame full = LaserFrame::make(30000, lit_points(100));
  full.pad_to_min_points();
  EXPECT_EQ(full.size(), 100u);
  EXPECT_FALSE(full.unpadded_len);
}

// A default frame holds no list of its own (make gives it one) but still
// hands a DAC session an empty list, and padding leaves it alone.
TEST(LaserFrame, ADefaultFrameOwnsNoListAndHandsOutTheSharedEmptyOne) {
  LaserFrame f;
  EXPECT_EQ(f.points, nullptr);
  EXPECT_EQ(f.size(), 0u);
  const SharedLaserPoints handed = f.shared_points();
  ASSERT_NE(handed, nullptr);
  EXPECT_TRUE(handed->empty());
  EXPECT_EQ(LaserFrame{}.shared_points(), handed);
  f.pad_to_min_points();
  EXPECT_EQ(f.size(), 0u);
  EXPECT_FALSE(f.unpadded_len);
  EXPECT_EQ(f.points, nullptr);
}

TEST(LaserFrame, CopiesASharedListBeforePadding) {
  LaserFrame f = LaserFrame::make(30000, lit_points(40));
  const SharedLaserPoints held = f.shared_points();
  const LaserPoints* before = f.points.get();
  f.pad_to_min_points();
  EXPECT_EQ(held->size(), 40u);
  EXPECT_NE(f.points.get(), before);
  // Held by this frame alone: padded in place.
  LaserFrame g = LaserFrame::make(30000, lit_points(40));
  const LaserPoints* own = g.points.get();
  g.pad_to_min_points();
  EXPECT_EQ(g.points.get(), own);
}

}  // namespace laser_frame_test
}  // namespace quorvexia::engine::laser
