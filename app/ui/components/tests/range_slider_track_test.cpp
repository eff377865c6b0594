// The range slider: handles that never cross, the low handle's precedence,
// the band moved whole inside the range, and the reset range.
#include <cstdint>

#include "app/ui/components/range_slider_track.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;

// A 265-point slider at the harness's top left: track from x = 15 over 255
// points (one point per bin on 0..255), centre line y = 19.
template <class T>
struct RangeFixture {
  KitHarness k;
  T low, high;
  T lo, hi;
  bool band = false;
  std::optional<std::pair<T, T>> reset;
  ui::Response last;
  static constexpr float kStart = 15.0f, kLength = 255.0f, kY = 19.0f;

  RangeFixture(T l, T h, T lo_, T hi_) : low(l), high(h), lo(lo_), hi(hi_) {}
  ui::Response frame() {
    k.column([&](ui::Region& r) {
      ui::RangeSliderTrack<T> s(low, high, lo, hi, kLength + 10.0f, tk::Color32{200, 0, 0, 255});
      s.step(1.0);
      if (band) s.band_drag();
      if (reset) s.reset_range(reset->first, reset->second);
      last = s.show(r);
    });
    return last;
  }
  float at(double v) const { return kStart + static_cast<float>((v - lo) / (hi - lo)) * kLength; }
  void drag(float from, float to) {
    k.h.pointer_to({from, kY});
    frame();
    k.h.press();
    frame();
    k.h.pointer_to({to, kY});
    frame();
    k.h.release();
    frame();
  }
};

TEST(RangeSliderTrack, HandlesNeverCross) {
  RangeFixture<std::int64_t> s(50, 100, 0, 255);
  s.drag(s.at(50), s.at(200));
  EXPECT_EQ(s.low, 100) << "the low handle stops at the high one";
  EXPECT_EQ(s.high, 100);
  s.drag(s.at(100) + 6.0f, s.at(10) + 6.0f);  // both at 100: the low handle takes it, 6 off
  EXPECT_EQ(s.low, 10);
  EXPECT_EQ(s.high, 100);
  s.drag(s.at(100), s.at(5));
  EXPECT_EQ(s.high, 10) << "the high handle stops at the low one";
  EXPECT_LE(s.low, s.high);
}

TEST(RangeSliderTrack, CoincidentHandlesGiveEveryPressToTheLowHandle) {
  for (const float side : {-6.0f, 0.0f, 6.0f}) {
    RangeFixture<float> s(0.5f, 0.5f, 0.0f, 1.0f);
    s.frame();
    s.k.h.pointer_to({s.at(0.5) + side, s.kY});
    s.k.h.press();
    EXPECT_FALSE(s.frame().changed) << "grabbing alone changes nothing";
    EXPECT_NE(s.k.h.memory().peek<bool>(ui::range_slider_track::low_flag_slot(s.last.id)), nullptr) << side;
    EXPECT_EQ(s.k.h.memory().peek<bool>(ui::range_slider_track::high_flag_slot(s.last.id)), nullptr) << side;
  }
}

TEST(RangeSliderTrack, BandMovesWholeAndStaysInside) {
  struct Case {
    float to;
    std::int64_t low, high;
  } cases[] = {{400.0f, 205, 255}, {-200.0f, 0, 50}};
  for (const Case& c : cases) {
    RangeFixture<std::int64_t> s(50, 100, 0, 255);
    s.band = true;
    s.drag(s.at(75), c.to);
    EXPECT_EQ(s.low, c.low) << c.to;
    EXPECT_EQ(s.high, c.high) << c.to;
  }
}

TEST(RangeSliderTrack, PressJustInsideTheBandGrabsTheLowHandle) {
  RangeFixture<std::int64_t> s(50, 100, 0, 255);
  s.band = true;
  s.drag(s.at(50) + 3.0f, s.at(60) + 3.0f);
  EXPECT_EQ(s.low, 60);
  EXPECT_EQ(s.high, 100) << "the band did not move";
}

TEST(RangeSliderTrack, SecondaryClickRestoresTheResetRange) {
  RangeFixture<float> s(0.2f, 0.6f, 0.0f, 1.0f);
  s.reset = std::pair{0.0f, 1.0f};
  s.frame();
  s.k.h.pointer_to({s.at(0.4), s.kY});
  s.k.h.press(tk::PointerButton::Secondary);
  s.frame();
  s.k.h.release(tk::PointerButton::Secondary);
  EXPECT_TRUE(s.frame().changed);
  EXPECT_EQ(s.low, 0.0f);
  EXPECT_EQ(s.high, 1.0f);
}

}  // namespace
