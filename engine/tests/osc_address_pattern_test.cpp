// Tests of OSC address pattern matching and of range fractions.
#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/osc/address_pattern.hpp"
#include "engine/util/range.hpp"
#include "engine/util/rng.hpp"

namespace osc_address_pattern_test {

using quorvexia::engine::osc::address_pattern_matches;
using quorvexia::engine::osc::match_parts;
using quorvexia::engine::osc::max_segments;

// The earlier matcher, which retries every split of each "**": exponential
// in the number of "**", but plainly right. The matcher must agree with it.
bool literal_equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool backtracking_match(std::span<const std::string_view> pattern, std::span<const std::string_view> address) {
  while (true) {
    if (pattern.empty()) return address.empty();
    if (address.empty()) {
      for (const auto p : pattern)
        if (p != "**") return false;
      return true;
    }
    const std::string_view p = pattern.front();
    if (p == "**") {
      for (std::size_t taken = 0; taken <= address.size(); ++taken)
        if (backtracking_match(pattern.subspan(1), address.subspan(taken))) return true;
      return false;
    }
    if (p != "*" && !literal_equal_folded(p, address.front())) return false;
    pattern = pattern.subspan(1);
    address = address.subspan(1);
  }
}

std::string joined(std::string_view segment, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "/" + std::string(segment);
  return text;
}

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

// Nine "**" before a last literal against 26 segments that never end in it:
// the earlier matcher tried every split of every "**" (about 21 s).
TEST(OscAddressPattern, ManyMultiWildcardsFailFast) {
  const Case cases[] = {
      {"/**/**/**/**/**/**/**/**/**/z", "/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a", false},
      {"/**/**/**/**/**/**/**/**/**/z", "/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/z", true},
      {"/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/z",
       "/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a", false},
      {"/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a/**/a",
       "/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address_pattern_matches(c.pattern, c.address), c.matches)
        << "'" << c.pattern << "' against '" << c.address << "'";
  }
}

// A pattern or address past the segment limit matches nothing, even where
// its segments would match; at the limit both still match.
TEST(OscAddressPattern, SegmentLimit) {
  const int limit = static_cast<int>(max_segments);
  struct LimitCase {
    std::string pattern;
    std::string address;
    bool matches;
  };
  const LimitCase cases[] = {
      {joined("a", limit), joined("a", limit), true},
      {joined("a", limit + 1), joined("a", limit + 1), false},
      {"/**", joined("a", limit), true},
      {"/**", joined("a", limit + 1), false},
      {joined("**", limit + 1), "/a", false},
      {joined("*", limit), joined("x", limit), true},
      // Empty segments do not count.
      {joined("a", limit) + "////", "//" + joined("a", limit), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address_pattern_matches(c.pattern, c.address), c.matches)
        << c.pattern.size() << "-byte pattern against " << c.address.size() << "-byte address";
  }
  std::vector<std::string_view> long_list(max_segments + 1, "a");
  EXPECT_FALSE(match_parts(long_list, long_list));
  EXPECT_TRUE(match_parts(std::span(long_list).first(max_segments), std::span(long_list).first(max_segments)));
}

// Random small patterns and addresses: the matcher agrees with the
// backtracking one. Characters that other pattern dialects treat as
// wildcards ("?", "[...]", "{...}") are literal here, in both.
TEST(OscAddressPattern, AgreesWithBacktracking) {
  const std::string_view pattern_segments[] = {"a", "B", "b", "*", "**", "?", "[ab]", "{a,b}", "a*", "**x", "x"};
  const std::string_view address_segments[] = {"a", "A", "b", "x", "*", "?", "[ab]", "{a,b}", "A*", "**"};
  quorvexia::engine::Rng rng(126);
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string_view> pattern(rng.below(7)), address(rng.below(8));
    for (auto& p : pattern) p = pattern_segments[rng.below(std::size(pattern_segments))];
    for (auto& a : address) a = address_segments[rng.below(std::size(address_segments))];
    const bool expected = backtracking_match(pattern, address);
    matched += expected ? 1 : 0;
    ASSERT_EQ(match_parts(pattern, address), expected) << "round " << round;
    std::string pattern_text, address_text;
    for (const auto p : pattern) pattern_text += std::string(rng.below(2) + 1, '/') + std::string(p);
    for (const auto a : address) address_text += "/" + std::string(a);
    ASSERT_EQ(address_pattern_matches(pattern_text, address_text), expected)
        << "'" << pattern_text << "' against '" << address_text << "'";
  }
  // Both outcomes are well represented, so the comparison means something.
  EXPECT_GT(matched, 500);
  EXPECT_LT(matched, 19000);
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
