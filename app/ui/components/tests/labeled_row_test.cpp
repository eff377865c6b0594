// The labeled row: where the content starts, the label's two-row cut and
// hover text, the row's height, and help on the label only.
#include "app/ui/components/labeled_row.hpp"
#include "app/ui/toolkit/text/layout.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;

struct RowFixture {
  KitHarness k;
  ui::LabeledRowResult result;
  tk::Rect content;
  std::function<void(ui::LabeledRow&)> configure = [](ui::LabeledRow&) {};

  void frame(std::string_view label) {
    k.column([&](ui::Region& r) {
      ui::LabeledRow row(label);
      configure(row);
      result = row.show(r, [&](ui::Region& inner) { content = inner.lay.allocate(tk::Vec2{52.0f, 20.0f}); });
    });
  }
};

TEST(LabeledRow, ContentStartsAfterTheColumnOrOneSpacingIn) {
  struct Case {
    std::string_view label;
    float width;
    float content_x;
  } cases[] = {
      {"", 96.0f, 10.0f + 8.0f},
      {"Speed", 96.0f, 10.0f + 96.0f + 8.0f + 4.0f},
      {"Speed", 64.0f, 10.0f + 64.0f + 8.0f + 4.0f},
  };
  for (const Case& c : cases) {
    RowFixture f;
    f.configure = [&](ui::LabeledRow& row) { row.label_width(c.width); };
    f.frame(c.label);
    f.frame(c.label);
    EXPECT_FLOAT_EQ(f.content.min.x, c.content_x) << c.label << " " << c.width;
    EXPECT_GE(f.result.response.rect.height(), 26.0f);
  }
}

TEST(LabeledRow, LongLabelShowsTwoRowsCutAndTheWholeTextOnHover) {
  RowFixture f;
  const std::string_view label = "Lit hold before travel between the segments of every shape";
  f.frame(label);
  f.frame(label);
  std::vector<std::string> rows;
  for (const auto& t : f.k.h.drawn().texts()) rows.push_back(t.text);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[1].ends_with(tk::TextLayout::kEllipsis)) << rows[1];
  EXPECT_GE(f.result.response.rect.height(), 26.0f);
  // Rows sit against the column's right edge.
  EXPECT_GT(f.k.h.drawn().texts()[0].position.x, 10.0f);
  f.k.h.pointer_to(f.result.label.rect.center());
  f.frame(label);
  f.k.h.advance(1.0);
  f.frame(label);
  f.frame(label);
  EXPECT_NE(f.k.h.drawn().find_text(label), nullptr) << "the whole label in the tooltip";
}

TEST(LabeledRow, HelpBelongsToTheLabelOnly) {
  RowFixture f;
  f.configure = [](ui::LabeledRow& row) { row.help("How long the beam rests"); };
  f.frame("Hold");
  // Over the content: no help.
  f.k.h.pointer_to(f.content.center());
  f.frame("Hold");
  f.k.h.advance(1.0);
  f.frame("Hold");
  f.frame("Hold");
  EXPECT_EQ(f.k.h.drawn().find_text("How long the beam rests"), nullptr);
  // Over the label: help.
  f.k.h.pointer_to(f.result.label.rect.center());
  f.frame("Hold");
  f.k.h.advance(1.0);
  f.frame("Hold");
  f.frame("Hold");
  EXPECT_NE(f.k.h.drawn().find_text("How long the beam rests"), nullptr);
}

}  // namespace
