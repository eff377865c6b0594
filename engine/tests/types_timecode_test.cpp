#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/json/record.hpp"
#include "engine/show/timecode.hpp"

namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine;

namespace types_timecode_test {

TEST(FrameRate, PropertiesOfEachRate) {
  struct Case {
    FrameRate rate;
    std::string_view text;
    std::string_view label;
    std::uint32_t nominal;
    double exact;
    bool drop;
  };
  const Case cases[] = {
      {FrameRate::Fps24, "Fps24", "24", 24, 24.0, false},
      {FrameRate::Fps25, "Fps25", "25", 25, 25.0, false},
      {FrameRate::Fps2997DropFrame, "Fps2997DropFrame", "29.97df", 30, 29.97002997002997, true},
      {FrameRate::Fps30NonDrop, "Fps30NonDrop", "30", 30, 30.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name(c.rate), c.text);
    EXPECT_EQ(label(c.rate), c.label);
    EXPECT_EQ(nominal_fps(c.rate), c.nominal);
    EXPECT_DOUBLE_EQ(exact_fps(c.rate), c.exact);
    EXPECT_EQ(is_drop_frame(c.rate), c.drop);
    const std::string quoted = "\"" + std::string(c.text) + "\"";
    EXPECT_EQ(qj::to_json_text(c.rate), quoted);
    auto back = qj::from_text_tree<FrameRate>(quoted);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.rate);
    auto tagged = qj::from_text<FrameRate>("{\"" + std::string(c.text) + "\":null}");
    ASSERT_TRUE(tagged);
    EXPECT_EQ(*tagged, c.rate);
  }
  EXPECT_EQ(static_cast<int>(FrameRate::Fps2997DropFrame), 2);
  EXPECT_EQ(kDefaultFrameRate, FrameRate::Fps30NonDrop);
}

TEST(TimecodeSource, ValuesRoundTrip) {
  const TimecodeSource all[] = {TimecodeSource::Internal, TimecodeSource::Smpte, TimecodeSource::Mtc};
  const std::string_view texts[] = {"Internal", "Smpte", "Mtc"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(name(all[i]), texts[i]);
    EXPECT_EQ(qj::to_json_text(all[i]), "\"" + std::string(texts[i]) + "\"");
    auto back = qj::from_text_tree<TimecodeSource>(qj::to_json_text(all[i]));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all[i]);
  }
  auto mtc = qj::from_text_tree<TimecodeSource>(R"({"Mtc":null})");
  ASSERT_TRUE(mtc);
  EXPECT_EQ(*mtc, TimecodeSource::Mtc);
  EXPECT_EQ(TimecodeSource{}, TimecodeSource::Internal);
}

TEST(Timecode, RefusesOtherForms) {
  const std::string rates = "expected one of `Fps24`, `Fps25`, `Fps2997DropFrame`, `Fps30NonDrop`";
  const std::string sources = "expected one of `Internal`, `Smpte`, `Mtc`";
  struct Case {
    bool rate;  // else a timecode source
    std::string_view text;
    std::string message;
  };
  const Case cases[] = {
      {true, R"("fps24")", "unknown variant `fps24`, " + rates},
      {true, R"("30")", "unknown variant `30`, " + rates},
      {true, R"("Fps30")", "unknown variant `Fps30`, " + rates},
      {true, "30", "invalid type: integer `30`, expected string or map"},
      {true, "null", "invalid type: unit value, expected string or map"},
      {true, R"({"Fps24":null,"Fps25":null})", "invalid value: map, expected map with a single key"},
      {false, R"("SMPTE")", "unknown variant `SMPTE`, " + sources},
      {false, R"("smpte")", "unknown variant `smpte`, " + sources},
      {false, R"("LTC")", "unknown variant `LTC`, " + sources},
      {false, R"({"Mtc":1})", "invalid type: integer `1`, expected unit"},
      {false, R"({})", "invalid value: map, expected map with a single key"},
      {false, "[]", "invalid type: sequence, expected string or map"},
  };
  for (const Case& c : cases) {
    std::string got;
    if (c.rate) {
      auto r = qj::from_text_tree<FrameRate>(c.text);
      got = r ? "ok" : r.error().message;
    } else {
      auto r = qj::from_text_tree<TimecodeSource>(c.text);
      got = r ? "ok" : r.error().message;
    }
    EXPECT_EQ(got, c.message) << c.text;
  }
}

}  // namespace types_timecode_test
