// The slider: its position-to-value mapping and back, grabbing, jumping,
// resetting, and writing whole numbers.
#include <cstdint>
#include <optional>

#include "app/ui/components/slider_track.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;
namespace st = ui::slider_track;

TEST(SliderMapping, PositionToValue) {
  struct Case {
    const char* name;
    float position;
    double lo, hi;
    std::optional<double> exponent, step;
    bool inverted, wrap;
    double value;
  } cases[] = {
      {"linear quarter", 25, 0, 1, {}, {}, false, false, 0.25},
      {"step rounds 0.26 up", 26, 0, 1, {}, 0.1, false, false, 0.3},
      {"step rounds the half away from zero", 25, 0, 1, {}, 0.1, false, false, 0.3},
      {"cubic centre", 50, 0, 1, 3.0, {}, false, false, 0.125},
      {"symmetric quarter", 25, -1, 1, 2.0, {}, false, false, -0.25},
      {"symmetric centre", 50, -1, 1, 2.0, {}, false, false, 0.0},
      {"symmetric three quarters", 75, -1, 1, 2.0, {}, false, false, 0.25},
      {"symmetric ends", 100, -1, 1, 2.0, {}, false, false, 1.0},
      {"symmetric start", 0, -1, 1, 2.0, {}, false, false, -1.0},
      {"wrap right end", 100, 0, 360, {}, {}, false, true, 0.0},
      {"wrap past the end", 110, 0, 360, {}, {}, false, true, 36.0},
      {"wrap one length left", -100, 0, 360, {}, {}, false, true, 0.0},
      {"clamped past the end", 130, 0, 1, {}, {}, false, false, 1.0},
      {"vertical bottom", 100, 0, 1, {}, {}, true, false, 0.0},
      {"vertical top", 0, 0, 1, {}, {}, true, false, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(st::value_from_track_position(c.position, 0.0f, 100.0f, c.lo, c.hi, c.exponent, c.step,
                                              c.inverted, c.wrap),
                c.value, 1e-4)  // the fraction along the track is 32-bit
        << c.name;
}

TEST(SliderMapping, ValueToFraction) {
  EXPECT_FLOAT_EQ(st::fraction_from_value(0.125, 0, 1, 3.0, false), 0.5f);
  EXPECT_FLOAT_EQ(st::fraction_from_value(-0.25, -1, 1, 2.0, false), 0.25f);
  EXPECT_FLOAT_EQ(st::fraction_from_value(0.75, 0, 1, std::nullopt, true), 0.25f);
  EXPECT_FLOAT_EQ(st::fraction_from_value(1.5, 0, 1, std::nullopt, false), 1.5f) << "linear is not clamped";
  EXPECT_FLOAT_EQ(st::fraction_from_value(1.5, 0, 1, 2.0, false), 1.0f) << "a curve clamps to the nearer end";
}

// A 100-point horizontal slider at the kit harness's top left: track from
// x = 15 over 90 points, centre line y = 19.
template <class T>
struct SliderFixture {
  KitHarness k;
  T value;
  T lo, hi;
  std::function<void(ui::SliderTrack<T>&)> configure = [](ui::SliderTrack<T>&) {};
  ui::Response last;
  static constexpr float kStart = 15.0f, kLength = 90.0f, kY = 19.0f;

  SliderFixture(T v, T lo_, T hi_) : value(v), lo(lo_), hi(hi_) {}
  ui::Response frame() {
    k.column([&](ui::Region& r) {
      ui::SliderTrack<T> s(value, lo, hi);
      configure(s);
      last = s.show(r);
    });
    return last;
  }
  float at(double fraction) const { return kStart + static_cast<float>(fraction) * kLength; }
};

TEST(SliderTrack, PressNearTheHandleKeepsTheGrabOffset) {
  SliderFixture<float> s(0.5f, 0.0f, 1.0f);
  s.frame();
  s.k.h.pointer_to({s.at(0.5) + 7.0f, s.kY});
  s.k.h.press();
  EXPECT_TRUE(s.frame().changed);
  EXPECT_FLOAT_EQ(s.value, 0.5f) << "the handle does not jump under the pointer";
  s.k.h.pointer_to({s.at(0.7) + 7.0f, s.kY});
  s.frame();
  EXPECT_NEAR(s.value, 0.7f, 1e-5);
  s.k.h.release();
  s.frame();
  EXPECT_EQ(s.k.h.memory().peek<bool>(st::drag_flag_slot(s.last.id)), nullptr);
}

TEST(SliderTrack, PressAwayWaitsForADragThenJumps) {
  SliderFixture<float> s(0.5f, 0.0f, 1.0f);
  s.frame();
  s.k.h.pointer_to({s.at(0.5) + 9.0f, s.kY});
  s.k.h.press();
  EXPECT_FALSE(s.frame().changed);
  EXPECT_FLOAT_EQ(s.value, 0.5f);
  s.k.h.pointer_to({s.at(0.5) + 10.0f, s.kY});
  EXPECT_FALSE(s.frame().changed) << "not yet a drag";
  s.k.h.pointer_to({s.at(0.8), s.kY});
  EXPECT_TRUE(s.frame().changed);
  EXPECT_NEAR(s.value, 0.8f, 1e-5) << "the handle jumped under the pointer";
}

TEST(SliderTrack, SecondaryClickResetsOnlyWithAResetValue) {
  for (const bool with_reset : {false, true}) {
    SliderFixture<float> s(0.3f, 0.0f, 1.0f);
    if (with_reset) s.configure = [](auto& t) { t.reset_to(1.0f); };
    s.frame();
    s.k.h.pointer_to({s.at(0.9), s.kY});
    s.k.h.press(tk::PointerButton::Secondary);
    s.frame();
    s.k.h.release(tk::PointerButton::Secondary);
    EXPECT_EQ(s.frame().changed, with_reset);
    EXPECT_FLOAT_EQ(s.value, with_reset ? 1.0f : 0.3f);
  }
}

TEST(SliderTrack, WholeNumberSliderNeverWritesFractionsOrNegatives) {
  SliderFixture<std::uint64_t> s(5, 0, 10);
  s.frame();
  s.k.h.pointer_to({s.at(0.5), s.kY});
  s.k.h.press();
  s.frame();
  for (const float x : {-50.0f, 0.0f, s.at(0.33), s.at(0.77), 400.0f}) {
    s.k.h.pointer_to({x, s.kY});
    s.frame();
    EXPECT_LE(s.value, 10u) << x;
  }
  EXPECT_EQ(s.value, 10u);
  s.k.h.pointer_to({s.at(0.37), s.kY});
  s.frame();
  EXPECT_EQ(s.value, 3u) << "3.7 truncates";
  s.k.h.pointer_to({-50.0f, s.kY});
  s.frame();
  EXPECT_EQ(s.value, 0u);
}

TEST(SliderTrack, VerticalHandleSitsAQuarterBelowTheTop) {
  KitHarness k;
  float v = 0.75f;
  k.column([&](ui::Region& r) {
    tk::Lay column = tk::Lay::column({{10, 10}, {100, 210}}, 0.0f);
    ui::Region inner = r.with(column);
    ui::SliderTrack<float>(v, 0.0f, 1.0f).vertical().show(inner);
  });
  // Track from y = 15 over 190 points; the handle (10 × 10 at rest) centred
  // a quarter down.
  const float y = 15.0f + 0.25f * 190.0f;
  EXPECT_NE(k.fill_at({{19.0f - 5.0f, y - 5.0f}, {19.0f + 5.0f, y + 5.0f}}), nullptr);
}

TEST(SliderTrack, ShortFillIsNotDrawn) {
  SliderFixture<float> s(0.002f, 0.0f, 1.0f);
  s.configure = [](auto& t) { t.fill_from(-5.0); };
  s.frame();
  for (const auto& f : s.k.h.drawn().fills())
    EXPECT_FALSE(f.rect.height() == 2.0f && f.rect.width() < 1.0f) << "a 0.18-point fill";
  s.value = 0.5f;
  s.frame();
  EXPECT_NE(s.k.fill_at({{s.kStart, s.kY - 1.0f}, {s.at(0.5), s.kY + 1.0f}}), nullptr)
      << "an origin below the range fills from the start";
}

}  // namespace
