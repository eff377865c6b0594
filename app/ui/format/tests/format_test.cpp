#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/ui/format/clip_label.hpp"
#include "app/ui/format/number.hpp"

namespace {

using quorvexia::app::ui::format::format_clip_label;
using quorvexia::app::ui::format::format_number;

struct NumberCase {
  double value;
  std::size_t decimals;
  std::string text;
};

TEST(FormatNumber, RoundsHalfAwayAndDropsTrailingZeros) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {1.0, 3, "1"},
      {1.5, 2, "1.5"},
      {100.0, 2, "100"},  // zeros before the point stay
      {0.0, 2, "0"},
      {1234.5678, 0, "1235"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {-0.001, 2, "-0"},  // a negative value rounded to zero keeps its sign
      {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
      {inf, 3, "inf"},
      {-inf, 3, "-inf"},
      {1e20, 2, "100000000000000000000"},
      // Past the float's precision the digits of the stored value show.
      {0.1, 20, "0.10000000000000000555"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_number(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
}

TEST(FormatClipLabel, NamesTheGridPlaceAndTheFileWhenItHasOne) {
  struct Case {
    std::uint64_t column, row;
    std::optional<std::string_view> path;
    std::string text;
  };
  const Case cases[] = {
      {0, 0, std::nullopt, "Clip C1 R1"},
      {2, 4, "/shows/intro/logo.ild", "Clip C3 R5 \u00b7 logo.ild"},
      {2, 4, "/shows/intro/", "Clip C3 R5 \u00b7 intro"},
      {2, 4, "logo.ild", "Clip C3 R5 \u00b7 logo.ild"},
      {2, 4, "/shows/intro/.", "Clip C3 R5 \u00b7 intro"},
      {2, 4, "/shows/..", "Clip C3 R5"},
      {2, 4, "/", "Clip C3 R5"},
      {2, 4, "", "Clip C3 R5"},
      {2, 4, "/shows/caf\xc3\xa9.ild", "Clip C3 R5 \u00b7 caf\u00e9.ild"},
      // A name that is not UTF-8 is left out rather than shown garbled.
      {2, 4, "/shows/bad\xff.ild", "Clip C3 R5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_clip_label(c.column, c.row, c.path), c.text) << (c.path ? *c.path : "(none)");
  }
}

}  // namespace
