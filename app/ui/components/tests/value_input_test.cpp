// The numeric field: its number texts, typed-text parsing, range fitting,
// and dragging and typing through the harness.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "app/ui/components/line_edit.hpp"
#include "app/ui/components/value_input.hpp"
#include "app/ui/format/number.hpp"
#include "app/ui/toolkit/input/keys.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;
namespace vi = ui::value_input;
using tk::Key;
using ui::Response;

TEST(FormatNumber, RoundsAndDropsTrailingZeros) {
  struct Case {
    double number;
    std::size_t decimals;
    const char* text;
  } cases[] = {
      {12.5, 2, "12.5"},
      {3.0, 2, "3"},
      {-0.3, 0, "-0"},
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {100.0, 0, "100"},
      {0.0, 3, "0"},
      {1234.5678, 1, "1234.6"},
      {1e21, 0, "1000000000000000000000"},
      {0.1, 20, "0.10000000000000000555"},
      {-0.0004, 3, "-0"},
      {7.0, 65535, "7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::format::format_number(c.number, c.decimals), c.text) << c.number << " / " << c.decimals;
}

TEST(ValueInputMath, WrapAndClampKeepBrokenRangesCalm) {
  struct Case {
    double v, lo, hi;
    double wrapped, clamped;
  } cases[] = {
      {370, 0, 360, 10, 360}, {-10, 0, 360, 350, 0}, {360, 0, 360, 0, 360},  {725, 0, 360, 5, 360},
      {5, 10, 10, 10, 10},    {5, 10, 0, 10, 0},     {-1e-17, 0, 360, 0, 0}, {50, -100, 100, 50, 50},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(vi::wrap(c.v, c.lo, c.hi), c.wrapped) << c.v << " in " << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(vi::clamp(c.v, c.lo, c.hi), c.clamped) << c.v << " in " << c.lo << ".." << c.hi;
  }
}

TEST(ValueInputMath, ParsesTypedTextWithUnit) {
  struct Case {
    const char* text;
    std::optional<double> commit;  // nullopt: Unchanged
    bool cleared = false;
  } cases[] = {
      {"250ms", 250.0},
      {"250 ms", 250.0},
      {" 250 ", 250.0},
      {"12msms", 12.0},
      {"+7", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E2", 100.0},
      {"-3", 0.0},
      {"99999", 5000.0},
      {"\xC2\xA0"
       "8\xE3\x80\x80",
       8.0},
      {"250 s", {}},
      {"1,5", {}},
      {"nan", {}},
      {"-inf", {}},
      {"infinity", {}},
      {"1e999", {}},
      {"2+2", {}},
      {"0x10", {}},
      {"+-1", {}},
      {"12 ms x", {}},
      {"", {}, true},
      {"  ms", {}, true},
      {"ms", {}, true},
  };
  for (const Case& c : cases) {
    const auto out = vi::parse_typed(c.text, std::string_view(" ms"), 1.0, 0.0, 5000.0, false);
    if (c.cleared) {
      EXPECT_TRUE(out.cleared()) << c.text;
    } else if (c.commit) {
      ASSERT_NE(out.commit(), nullptr) << c.text;
      EXPECT_DOUBLE_EQ(out.commit()->value, *c.commit) << c.text;
    } else {
      EXPECT_TRUE(out.unchanged()) << c.text;
    }
  }
  // Scale divides before fitting; a cyclic range wraps.
  EXPECT_DOUBLE_EQ(vi::parse_typed("42", std::nullopt, 100.0, 0.0, 1.0, false).commit()->value, 0.42);
  EXPECT_DOUBLE_EQ(vi::parse_typed("725", std::nullopt, 1.0, 0.0, 360.0, true).commit()->value, 5.0);
}

TEST(ValueInputMath, EditTextIsTheShortestRoundTrip) {
  EXPECT_EQ(vi::edit_text(static_cast<double>(0.1f), 1.0, true), "0.1");
  EXPECT_EQ(vi::edit_text(0.1, 3.0, false), "0.30000000000000004");
  EXPECT_EQ(vi::edit_text(0.35, 100.0, false), "35");
  EXPECT_EQ(vi::edit_text(5.0, 1.0, false), "5");
  EXPECT_EQ(vi::edit_text(1e21, 1.0, false), "1000000000000000000000");
  EXPECT_EQ(vi::edit_text(-2.5, 1.0, false), "-2.5");
}

TEST(ValueInputMath, WritesCastLikeTheType) {
  EXPECT_EQ(vi::from_f64<std::uint8_t>(300.0), 255);
  EXPECT_EQ(vi::from_f64<std::uint8_t>(-4.0), 0);
  EXPECT_EQ(vi::from_f64<std::int32_t>(-4.7), -4);
  EXPECT_EQ(vi::from_f64<std::int32_t>(NAN), 0);
  EXPECT_EQ(vi::from_f64<std::uint64_t>(1e30), UINT64_MAX);
  EXPECT_FLOAT_EQ(vi::from_f64<float>(0.1), 0.1f);
}

// A field at the top left of the kit harness's column.
constexpr tk::Vec2 kField{30.0f, 20.0f};  // inside the first 52 × 20 box at (10, 10)

template <class T>
struct Field {
  KitHarness k;
  T value;
  T lo, hi;
  std::function<void(ui::ValueInput<T>&)> configure = [](ui::ValueInput<T>&) {};
  Response last;

  Field(T v, T lo_, T hi_) : value(v), lo(lo_), hi(hi_) {}
  Response frame() {
    k.column([&](ui::Region& r) {
      ui::ValueInput<T> input(value, lo, hi);
      configure(input);
      last = input.show(r);
    });
    return last;
  }
  tk::Id id() const { return last.id; }
  bool editing() { return k.h.memory().template peek<bool>(vi::editing_slot(id())) != nullptr; }
  const std::string* buffer() { return k.h.memory().template peek<std::string>(vi::buffer_slot(id())); }
  // Clicks the field and runs the frames until its editor has focus.
  void open() {
    k.h.pointer_to(kField);
    frame();
    k.h.press();
    frame();
    k.h.release();
    frame();
    ASSERT_TRUE(editing());
    frame();
  }
};

TEST(ValueInput, DragAddsRightMinusDownAndShiftIsFiner) {
  for (const bool shift : {false, true}) {
    Field<double> f(50.0, 0.0, 100.0);
    f.configure = [](auto& in) { in.speed(1.0).decimals(2); };
    f.k.h.pointer_to(kField);
    f.frame();
    f.k.h.press();
    f.frame();
    if (shift) f.k.h.key_down(Key::LeftShift);
    f.k.h.pointer_to(kField + tk::Vec2{10.0f, -4.0f});
    const Response r = f.frame();
    EXPECT_TRUE(r.changed);
    EXPECT_DOUBLE_EQ(f.value, shift ? 51.4 : 64.0);
  }
}

TEST(ValueInput, HeldAtTheMaximumStillReportsEveryDraggedFrame) {
  Field<double> f(99.0, 0.0, 100.0);
  f.configure = [](auto& in) { in.speed(1.0); };
  f.k.h.pointer_to(kField);
  f.frame();
  f.k.h.press();
  f.frame();
  for (int i = 1; i <= 4; ++i) {
    f.k.h.pointer_to(kField + tk::Vec2{10.0f * static_cast<float>(i), 0.0f});
    EXPECT_TRUE(f.frame().changed) << i;
    EXPECT_EQ(f.value, 100.0);
  }
  // A dragged frame without motion still writes.
  EXPECT_TRUE(f.frame().changed);
}

TEST(ValueInput, HueWrapsWhenDraggedShownAndTyped) {
  Field<float> f(355.0f, 0.0f, 360.0f);
  f.configure = [](auto& in) { in.speed(1.0).wrap(true).decimals(0); };
  f.k.h.pointer_to(kField);
  f.frame();
  f.k.h.press();
  f.frame();
  f.k.h.pointer_to(kField + tk::Vec2{10.0f, 0.0f});
  f.frame();
  EXPECT_FLOAT_EQ(f.value, 5.0f);
  f.k.h.release();
  f.frame();

  f.value = 360.0f;
  f.frame();
  EXPECT_NE(f.k.h.drawn().find_text("0"), nullptr);
  EXPECT_EQ(f.k.h.drawn().find_text("360"), nullptr);

  f.open();
  f.k.h.type("725");
  f.frame();
  f.k.h.key(Key::Enter);
  EXPECT_TRUE(f.frame().changed);
  EXPECT_FLOAT_EQ(f.value, 5.0f);
}

TEST(ValueInput, ClickOpensTheWholeTextSelectedAndEnterCommits) {
  Field<double> f(0.35, 0.0, 1.0);
  f.configure = [](auto& in) { in.scale(100.0).decimals(0); };
  f.open();
  ASSERT_NE(f.buffer(), nullptr);
  EXPECT_EQ(*f.buffer(), "35");
  const tk::Id editor = vi::text_edit_id(f.id());
  EXPECT_EQ(f.k.h.ui().focused(), editor);
  // Selected on the first two focused frames, then left alone.
  EXPECT_EQ(ui::line_edit_selection(f.k.h.ui(), editor), (std::pair<std::uint32_t, std::uint32_t>{0, 2}));
  f.frame();
  EXPECT_EQ(*f.k.h.memory().peek<std::uint8_t>(vi::select_frames_slot(f.id())), 2);
  f.k.h.type("42");
  EXPECT_FALSE(f.frame().changed);
  EXPECT_EQ(*f.buffer(), "42");
  EXPECT_EQ(f.value, 0.35);
  f.k.h.key(Key::Enter);
  EXPECT_TRUE(f.frame().changed);
  EXPECT_EQ(f.value, 0.42);
  EXPECT_FALSE(f.editing());
  EXPECT_EQ(f.k.h.memory().peek<std::uint8_t>(vi::select_frames_slot(f.id())), nullptr);
}

TEST(ValueInput, EscapeLeavingUntypedAndClearedTextWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(Field<double>&)> act;
  } cases[] = {
      {"escape after typing",
       [](Field<double>& f) {
         f.k.h.type("42");
         f.frame();
         f.k.h.key(Key::Escape);
       }},
      {"enter without typing", [](Field<double>& f) { f.k.h.key(Key::Enter); }},
      {"click elsewhere without typing",
       [](Field<double>& f) {
         f.k.h.pointer_to({300, 600});
         f.frame();
         f.k.h.press();
         f.frame();
         f.k.h.release();
       }},
      {"cleared and enter",
       [](Field<double>& f) {
         f.k.h.key(Key::Backspace);
         f.frame();
         f.k.h.key(Key::Enter);
       }},
      {"unreadable and enter",
       [](Field<double>& f) {
         f.k.h.type("abc");
         f.frame();
         f.k.h.key(Key::Enter);
       }},
  };
  for (const Case& c : cases) {
    // 0.123456 shows as "12" at scale 100; leaving must not write the rounding.
    Field<double> f(0.123456, 0.0, 1.0);
    f.configure = [](auto& in) { in.scale(100.0).decimals(0); };
    f.open();
    c.act(f);
    bool changed = f.frame().changed;
    changed |= f.frame().changed;
    EXPECT_FALSE(changed) << c.name;
    EXPECT_EQ(f.value, 0.123456) << c.name;
    EXPECT_FALSE(f.editing()) << c.name;
  }
}

TEST(ValueInput, OpensWithTheShortestTextOfItsType) {
  Field<float> single(0.1f, 0.0f, 1.0f);
  single.open();
  EXPECT_EQ(*single.buffer(), "0.1");
  Field<double> wide(0.1, 0.0, 1.0);
  wide.configure = [](auto& in) { in.scale(3.0); };
  wide.open();
  EXPECT_EQ(*wide.buffer(), "0.30000000000000004");
}

TEST(ValueInput, TabMovesIntoTheNextFieldAndCommits) {
  KitHarness k;
  double a = 1.0, b = 2.0;
  Response ra, rb;
  auto frame = [&] {
    k.column([&](ui::Region& r) {
      ra = ui::ValueInput<double>(a, 0.0, 100.0).decimals(2).show(r);
      rb = ui::ValueInput<double>(b, 0.0, 100.0).decimals(2).show(r);
    });
  };
  frame();
  const tk::Id second = rb.id;
  k.h.pointer_to(kField);
  k.h.press();
  frame();
  k.h.release();
  frame();
  frame();
  EXPECT_EQ(rb.id, second) << "the second field keeps its id while the first types";
  EXPECT_EQ(k.h.memory().peek<bool>(vi::editing_slot(second)), nullptr);
  k.h.type("7");
  frame();
  k.h.key(Key::Tab);
  frame();
  EXPECT_EQ(a, 7.0);
  EXPECT_TRUE(ra.changed);
  // The second field opens from the next frame on.
  ASSERT_NE(k.h.memory().peek<bool>(vi::editing_slot(second)), nullptr);
  frame();
  EXPECT_EQ(k.h.ui().focused(), vi::text_edit_id(second));
  EXPECT_EQ(*k.h.memory().peek<std::string>(vi::buffer_slot(second)), "2");
}

TEST(ValueInput, OutOfRangeValueIsShownUnclamped) {
  Field<double> f(150.0, 0.0, 100.0);
  f.configure = [](auto& in) { in.decimals(1); };
  f.frame();
  EXPECT_NE(f.k.h.drawn().find_text("150"), nullptr);
  EXPECT_EQ(f.value, 150.0);
}

TEST(ValueInput, DisplayTextsComeFromTheCachedFormat) {
  struct Case {
    double value;
    std::size_t decimals;
    const char* text;
  } cases[] = {{12.5, 2, "12.5"}, {3.0, 2, "3"}, {-0.3, 0, "-0"}};
  for (const Case& c : cases) {
    Field<double> f(c.value, -100.0, 100.0);
    f.configure = [&](auto& in) { in.decimals(c.decimals); };
    f.frame();
    EXPECT_NE(f.k.h.drawn().find_text(c.text), nullptr) << c.text;
    const auto* cached =
        f.k.h.memory().peek<std::pair<std::uint64_t, std::string>>(vi::number_text_slot(f.id()));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->second, c.text);
  }
}

// Slow integer drags keep the part below one unit, so they move both ways.
TEST(ValueInput, SlowIntegerDragsCarryTheRemainderBothWays) {
  for (const float step : {0.5f, -0.5f}) {
    Field<std::uint8_t> f(10, 0, 255);
    f.configure = [](auto& in) { in.speed(0.1).decimals(0); };
    f.k.h.pointer_to(kField);
    f.frame();
    f.k.h.press();
    f.frame();
    // Past the drag threshold and back: the drag starts with no net motion.
    f.k.h.pointer_to(kField + tk::Vec2{4.0f, 0.0f});
    f.frame();
    f.k.h.pointer_to(kField);
    f.frame();
    ASSERT_EQ(f.value, 10);
    tk::Vec2 p = kField;
    for (int i = 0; i < 20; ++i) {
      p.x += step;
      f.k.h.pointer_to(p);
      EXPECT_TRUE(f.frame().changed);
      if (i < 18) {
        EXPECT_EQ(f.value, 10) << "frame " << i;
      }
    }
    EXPECT_EQ(f.value, step > 0 ? 11 : 9);
    EXPECT_NE(f.k.h.memory().peek<double>(vi::drag_rest_slot(f.id())), nullptr);
    f.k.h.release();
    f.frame();
    f.frame();
    EXPECT_EQ(f.k.h.memory().peek<double>(vi::drag_rest_slot(f.id())), nullptr);
  }
}

}  // namespace
