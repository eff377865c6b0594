// Tests of OSC address pattern matching and of range fractions.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/osc/address_pattern.hpp"
#include "engine/util/range.hpp"

namespace osc_address_pattern_test {

using quorvexia::engine::osc::address_pattern_matches;
using quorvexia::engine::osc::match_parts;

struct Case {
  std::string_view pattern;
  std::string_view address;
  bool matches;
};

TEST(OscAddressPattern, Table) {
  const Case cases[] = {
      {"/fader/1", "/FADER/1", true},
      {"/fader/1", "fader/1/", true},
      {"/fader/1", "/fader/10", false},
      {"/fader/1", "/fader/1/x", false},
      {"/fader/*", "/fader/7", true},
      {"/fader/*", "/fader", false},
      {"/fader/*", "/fader/7/x", false},
      {"/fader/**", "/fader", true},
      {"/fader/**", "/fader/7", true},
      {"/fader/**", "/fader/7/x/y", true},
      {"/**", "/", true},
      {"**", "", true},
      {"/**", "/any/thing", true},
      {"/**/x", "/x", true},
      {"/**/x", "/a/b/x", true},
      {"/**/x", "/a/x/b", false},
      {"/a/**/**", "/a", true},
      {"", "", true},
      {"//", "/", true},
      {"/", "/a", false},
      {"/a", "", false},
      {"/fa*", "/FA*", true},
      {"/fa*", "/fab", false},
      {"/a//b/", "a/b", true},
      {"/*", "/*", true},
      {"/x", "/*", false},
      // Only A to Z fold: the two bytes of "ö" must be identical.
      {"/k\xC3\xB6ln", "/K\xC3\xB6LN", true},
      {"/k\xC3\xB6ln", "/k\xC3\x96ln", false},
      {"/k\xC3\xB6ln", "/koeln", false},
      // Segments of 16 bytes and more compare in overlapping blocks.
      {"/abcdefghijklmnopQ", "/ABCDEFGHIJKLMNOPq", true},
      {"/abcdefghijklmnopQ", "/ABCDEFGHIJKLMNOPr", false},
      {"/abcdefghijklmnop", "/abcdefghijklmnoX", false},
      {"/Xbcdefghijklmnopqrstuvwxyz0123456789", "/xbcdefghijklmnopqrstuvwxyz0123456789", true},
      {"/xbcdefghijklmnopqrstuvwxyz0123456789", "/xbcdefghijklmnopqrstuvwxyz012345678_", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address_pattern_matches(c.pattern, c.address), c.matches)
        << "'" << c.pattern << "' against '" << c.address << "'";
  }
}

TEST(OscAddressPattern, SegmentListsWithoutSlashes) {
  const auto m = [](std::vector<std::string_view> p, std::vector<std::string_view> a) {
    return match_parts(p, a);
  };
  EXPECT_TRUE(m({"clip", "*", "opacity"}, {"clip", "3", "opacity"}));
  EXPECT_FALSE(m({"clip", "*", "opacity"}, {"clip", "3", "4", "opacity"}));
  EXPECT_TRUE(m({"clip", "**"}, {"clip"}));
  EXPECT_TRUE(m({"clip", "**"}, {"clip", "3"}));
  EXPECT_TRUE(m({"clip", "**"}, {"clip", "3", "opacity"}));
  EXPECT_TRUE(m({"**", "opacity"}, {"opacity"}));
  EXPECT_TRUE(m({"**", "opacity"}, {"a", "b", "opacity"}));
  EXPECT_FALSE(m({"**", "opacity"}, {"opacity", "x"}));
  EXPECT_TRUE(m({"CLIP"}, {"clip"}));
  EXPECT_FALSE(m({"clip*"}, {"clip3"}));
  EXPECT_TRUE(m({}, {}));
  EXPECT_FALSE(m({}, {"a"}));
}

TEST(OscAddressPattern, ManySegmentsSpillOutOfPlace) {
  std::string address;
  std::string pattern;
  for (int i = 0; i < 40; ++i) {
    address += "/s" + std::to_string(i);
    pattern += i == 20 ? "/*" : "/S" + std::to_string(i);
  }
  EXPECT_TRUE(address_pattern_matches(pattern, address));
  EXPECT_FALSE(address_pattern_matches(pattern, address + "/x"));
  EXPECT_TRUE(address_pattern_matches("/s0/**/s39", address));
  EXPECT_FALSE(address_pattern_matches("/s0/**/s38", address));
}

TEST(RangeInverseLerp, Fractions) {
  using quorvexia::engine::range::inverse_lerp;
  EXPECT_FLOAT_EQ(inverse_lerp(0.0f, 10.0f, 2.5f), 0.25f);
  EXPECT_EQ(inverse_lerp(0.0f, 10.0f, -5.0f), 0.0f);
  EXPECT_EQ(inverse_lerp(0.0f, 10.0f, 20.0f), 1.0f);
  EXPECT_FLOAT_EQ(inverse_lerp(10.0f, 0.0f, 2.5f), 0.75f);
  EXPECT_EQ(inverse_lerp(5.0f, 5.0f, 5.0f), 0.0f);
  EXPECT_EQ(inverse_lerp(5.0f, 5.0f, 100.0f), 0.0f);
  EXPECT_EQ(inverse_lerp(0.0f, 10.0f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

}  // namespace osc_address_pattern_test
