#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/json/record.hpp"
#include "engine/show/tempo.hpp"
#include "json_test_support.hpp"

namespace qj = quorvexia::engine::json;
using quorvexia::engine::BpmSource;
using quorvexia::engine::GlobalOutputParam;

using quorvexia::engine::test::read_error;

namespace types_tempo_test {

TEST(BpmSource, EveryValueRoundTripsAndDisplaysItsName) {
  const BpmSource all[] = {BpmSource::Internal, BpmSource::MidiClock, BpmSource::Link, BpmSource::Timeline};
  const std::string_view texts[] = {"Internal", "MidiClock", "Link", "Timeline"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(name(all[i]), texts[i]);
    EXPECT_EQ(qj::to_json_text(all[i]), "\"" + std::string(texts[i]) + "\"");
    auto back = qj::from_text_tree<BpmSource>(qj::to_json_text(all[i]));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, all[i]);
    auto tagged = qj::from_text<BpmSource>("{\"" + std::string(texts[i]) + "\":null}");
    ASSERT_TRUE(tagged);
    EXPECT_EQ(*tagged, all[i]);
  }
  const GlobalOutputParam params[] = {GlobalOutputParam::Blackout, GlobalOutputParam::Speed};
  for (GlobalOutputParam p : params) {
    EXPECT_EQ(qj::to_json_text(p), "\"" + std::string(name(p)) + "\"");
    auto back = qj::from_text_tree<GlobalOutputParam>(qj::to_json_text(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
  }
}

TEST(BpmSource, RefusesOtherNamesAndKinds) {
  constexpr std::string_view kSources = "expected one of `Internal`, `MidiClock`, `Link`, `Timeline`";
  struct Case {
    std::string_view text;
    std::string message;
  };
  const Case cases[] = {
      {R"("internal")", "unknown variant `internal`, " + std::string(kSources)},
      {R"("Midi")", "unknown variant `Midi`, " + std::string(kSources)},
      {R"({"Link":1})", "invalid type: integer `1`, expected unit"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Link":null,"Timeline":null})", "invalid value: map, expected map with a single key"},
      {"2", "invalid type: integer `2`, expected string or map"},
      {"null", "invalid type: unit value, expected string or map"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<BpmSource>(c.text), c.message) << c.text;
  EXPECT_EQ(read_error<GlobalOutputParam>(R"("blackout")"),
            "unknown variant `blackout`, expected `Blackout` or `Speed`");
  EXPECT_EQ(read_error<GlobalOutputParam>(R"("speed")"),
            "unknown variant `speed`, expected `Blackout` or `Speed`");
}

}  // namespace types_tempo_test
