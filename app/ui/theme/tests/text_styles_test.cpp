// The program's text styles and the terms notice's date.
#include "app/ui/theme/text_styles.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/ui/theme/colors.hpp"

namespace theme_text_styles_test {

namespace styles = quorvexia::app::ui::theme::styles;
using quorvexia::app::ui::toolkit::Color32;
using quorvexia::app::ui::toolkit::TextRun;

TEST(TextStyles, EachStyleSetsItsPartsAndKeepsTheRest) {
  const Color32 white = Color32::opaque(255, 255, 255);
  const Color32 secondary = Color32::opaque(0xa4, 0xa9, 0xae);
  const Color32 focused = Color32::opaque(0xb2, 0xb6, 0xbb);
  const TextRun view{"sans", 13.0f, 17.0f, Color32::opaque(9, 9, 9), {}};
  struct Case {
    const char* name;
    styles::RichText text;
    TextRun expected;
  };
  const Case cases[] = {
      {"semibold", styles::semibold_text("a"), {"semibold", 13.0f, 17.0f, Color32::opaque(9, 9, 9), "a"}},
      {"heading", styles::heading_text("a"), {"heading", 24.0f, 17.0f, white, "a"}},
      {"section", styles::focused_section_heading("a"), {"semibold", 14.0f, 17.0f, white, "a"}},
      {"prose 10", styles::prose("a", 10.0f), {"sans", 10.0f, 16.25f, secondary, "a"}},
      {"body", styles::body("a"), {"sans", 14.0f, 22.75f, secondary, "a"}},
      {"hint", styles::hint("a"), {"sans", 12.0f, 19.5f, secondary, "a"}},
      {"focused body", styles::focused_body("a"), {"sans", 14.0f, 21.0f, focused, "a"}},
      {"focused body owned", styles::focused_body(std::string("a")), {"sans", 14.0f, 21.0f, focused, "a"}},
      {"supporting", styles::focused_supporting("a"), {"sans", 12.0f, 18.6f, focused, "a"}},
  };
  for (const Case& c : cases) {
    const TextRun run = c.text.run(view);
    EXPECT_EQ(run.family, c.expected.family) << c.name;
    EXPECT_FLOAT_EQ(run.size, c.expected.size) << c.name;
    EXPECT_FLOAT_EQ(run.line_height, c.expected.line_height) << c.name;
    EXPECT_EQ(run.color, c.expected.color) << c.name;
    EXPECT_EQ(run.text, c.expected.text) << c.name;
  }
}

TEST(TextStyles, OwnedTextSurvivesMoves) {
  std::string long_text(100, 'x');
  styles::RichText moved = styles::focused_body(std::string(long_text));
  styles::RichText again = std::move(moved);
  EXPECT_EQ(again.text(), long_text);
  const styles::RichText copy = again;
  EXPECT_EQ(copy.text(), long_text);
}

TEST(TextStyles, TermsDateIsWrittenOutOnlyForYearMonthDay) {
  struct Case {
    std::string_view version;
    std::string expected;
  };
  const Case cases[] = {
      {"2026-10-05", "October 5, 2026"}, {"2026-01-31", "January 31, 2026"}, {"2025-12-00", "December 0, 2025"},
      {"2026-13-05", "2026-13-05"},      {"2026-1-5", "2026-1-5"},           {"2026-00-05", "2026-00-05"},
      {"2026-10", "2026-10"},            {"2026-10-05-1", "2026-10-05-1"},    {"", ""},
      {"v2", "v2"},
  };
  for (const Case& c : cases) EXPECT_EQ(styles::terms_date(c.version), c.expected) << c.version;
  EXPECT_EQ(styles::terms_updated_sentence("2026-10-05"),
            "Our Terms of Service and/or Privacy Policy have been updated on October 5, 2026.");
}

}  // namespace theme_text_styles_test
