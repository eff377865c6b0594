#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/util/utf8.hpp"

namespace quorvexia::engine {
namespace {

TEST(WhiteSpace, LengthCountsOnlyAWholeValidWhiteSpaceCharacter) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {" a", 1},
      {"\t", 1},
      {"\xC2\x85x", 2},          // NEL
      {"\xC2\xA0", 2},           // no-break space
      {"\xE3\x80\x80", 3},       // ideographic space
      {"\xE2\x80\xAF", 3},       // narrow no-break space
      {"\xE2\x80\x8B", 0},       // zero-width space is not white space
      {"\xC0\xA0", 0},           // an overlong space is not a space
      {"\xE3\x80", 0},           // cut short
      {"a ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(white_space_length(c.text), c.length) << c.text;
}

TEST(WhiteSpace, TrimTakesWhiteSpaceOffBothEndsAndKeepsInvalidBytes) {
  EXPECT_EQ(trim_unicode_whitespace("\xE3\x80\x80 +1:2 \t\xC2\xA0"), "+1:2");
  EXPECT_EQ(trim_unicode_whitespace(" a b "), "a b");
  EXPECT_EQ(trim_unicode_whitespace("\xC2\xA0\xE3\x80\x80"), "");
  // A trailing lone continuation byte is not white space, nor is what precedes it.
  EXPECT_EQ(trim_unicode_whitespace(" x\xA0"), "x\xA0");
  EXPECT_EQ(trim_unicode_whitespace("\xC0\xA0x"), "\xC0\xA0x");
  EXPECT_EQ(trim_trailing_unicode_whitespace("\n  abc \xE3\x80\x80\n"), "\n  abc");
}

}  // namespace
}  // namespace quorvexia::engine
