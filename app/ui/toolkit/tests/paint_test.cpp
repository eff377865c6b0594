#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/ui/toolkit/paint/cursors.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/paint/texture_cache.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

// The box around the vertices a paint call added to the draw list.
struct Added {
  Rect bounds{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  int vertices = 0;
  std::vector<ImU32> colors;
};

template <class F>
Added painted(UiHarness& h, F&& draw) {
  Added out;
  h.step([&](Ui& ui) {
    Paint paint(ui);
    const int first = paint.list()->VtxBuffer.Size;
    draw(paint);
    for (int i = first; i < paint.list()->VtxBuffer.Size; ++i) {
      const ImDrawVert& v = paint.list()->VtxBuffer[i];
      if (((v.col >> 24) & 0xff) == 0) continue;  // anti-aliasing fringe and empty slots
      out.bounds.min = {std::min(out.bounds.min.x, v.pos.x), std::min(out.bounds.min.y, v.pos.y)};
      out.bounds.max = {std::max(out.bounds.max.x, v.pos.x), std::max(out.bounds.max.y, v.pos.y)};
      out.colors.push_back(v.col);
      ++out.vertices;
    }
  });
  return out;
}

TEST(Paint, StrokesSitInsideOnOrOutsideTheOutline) {
  const Rect r{{100, 100}, {200, 160}};
  const Color32 c = Color32::opaque(255, 0, 0);
  struct Case {
    StrokeAlign align;
    float outer;  // how far the stroke's outer edge lies outside r
  };
  for (const Case& k :
       {Case{StrokeAlign::Inside, 0}, Case{StrokeAlign::Center, 2}, Case{StrokeAlign::Outside, 4}}) {
    for (const CornerRadii radii : {CornerRadii{}, CornerRadii{8, 0, 3, 0}}) {
      UiHarness h;
      const Added a = painted(h, [&](Paint& p) { p.stroke_rect(r, 4, c, radii, k.align); });
      // Anti-aliasing adds at most a pixel of fringe beyond the stroke.
      EXPECT_NEAR(a.bounds.min.x, r.min.x - k.outer, 1.01f) << int(k.align);
      EXPECT_NEAR(a.bounds.max.y, r.max.y + k.outer, 1.01f) << int(k.align);
    }
  }
}

TEST(Paint, CornerRadiiArePerCorner) {
  UiHarness h;
  const Rect r{{0, 0}, {100, 100}};
  h.step([&](Ui& ui) {
    Paint paint(ui);
    const ShapeSlot slot = paint.reserve_slot();
    paint.fill_slot(slot, r, Color32::opaque(0, 0, 255), {20, 0, 0, 0});
    // The slot's outline: the rounded corner cuts off the top-left point
    // and no other.
    auto has = [&](float x, float y) {
      for (int i = 0; i < slot.list->VtxBuffer.Size; ++i) {
        const ImVec2 p = slot.list->VtxBuffer[i].pos;
        if (std::abs(p.x - x) < 0.01f && std::abs(p.y - y) < 0.01f) return true;
      }
      return false;
    };
    EXPECT_FALSE(has(0, 0));
    EXPECT_TRUE(has(100, 0));
    EXPECT_TRUE(has(100, 100));
    EXPECT_TRUE(has(0, 100));
    EXPECT_TRUE(has(20, 0));
    EXPECT_TRUE(has(0, 20));
    // A radius beyond half the size is clamped.
    paint.fill_slot(slot, {{0, 0}, {10, 10}}, Color32::opaque(0, 0, 255), CornerRadii::all(50));
    EXPECT_TRUE(has(5, 0));
    EXPECT_FALSE(has(0, 0));
  });
}

TEST(Paint, SlotsKeepTheirPlaceInTheDrawOrder) {
  UiHarness h;
  const Color32 back = Color32::opaque(10, 20, 30), front = Color32::opaque(200, 100, 50);
  h.step([&](Ui& ui) {
    Paint paint(ui);
    const ShapeSlot slot = paint.reserve_slot();
    const int slot_end = paint.list()->IdxBuffer.Size;
    paint.fill_rect({{10, 10}, {50, 30}}, front);
    // The content's size is known only now.
    paint.fill_slot(slot, {{0, 0}, {60, 40}}, back, CornerRadii::all(4));
    const ImDrawVert& v = paint.list()->VtxBuffer[slot.first_vertex];
    EXPECT_EQ(v.col, back.to_imu32());
    // The slot's triangles come before the content's.
    const ImDrawIdx first_content = paint.list()->IdxBuffer[slot_end];
    EXPECT_GT(static_cast<int>(first_content), slot.first_vertex);
  });
  ASSERT_EQ(h.drawn().fills().size(), 2u);
  EXPECT_EQ(h.drawn().fills()[1].color, back);
}

TEST(Paint, DashedLinesAndMeshes) {
  UiHarness h;
  struct Case {
    float length, dash, gap, phase;
    int dashes;
  };
  const Case cases[] = {{100, 10, 10, 0, 5}, {100, 10, 5, 0, 7}, {100, 10, 10, 15, 5}, {5, 10, 10, 0, 1}};
  for (const Case& c : cases) {
    // Each dash is one line: four vertices (plus fringe, transparent).
    const Added a = painted(h, [&](Paint& p) {
      p.dashed_line({0, 50}, {c.length, 50}, 1, Color32::opaque(255, 255, 255), c.dash, c.gap, c.phase);
    });
    const Added one = painted(h, [&](Paint& p) {
      p.line({0, 50}, {10, 50}, 1, Color32::opaque(255, 255, 255));
    });
    EXPECT_EQ(a.vertices, c.dashes * one.vertices) << c.length << " " << c.gap << " " << c.phase;
    EXPECT_LE(a.bounds.max.x, c.length + 1) << c.length;
  }
  const MeshVertex vertices[] = {{{0, 0}, Color32::from_unmultiplied(255, 0, 0, 128)},
                                 {{10, 0}, Color32::opaque(0, 255, 0)},
                                 {{0, 10}, Color32::opaque(0, 0, 255)}};
  const std::uint16_t indices[] = {0, 1, 2};
  const Added m = painted(h, [&](Paint& p) { p.mesh(vertices, indices); });
  ASSERT_EQ(m.vertices, 3);
  EXPECT_EQ(m.colors[0], 0x800000FFu);  // straight alpha for the draw list
  EXPECT_EQ(m.bounds, (Rect{{0, 0}, {10, 10}}));
}

TEST(Paint, RotatedTextTurnsAboutItsPivot) {
  UiHarness h;
  const Added flat = painted(h, [](Paint& p) {
    p.text({100, 100}, nullptr, 14, Color32::opaque(255, 255, 255), "Beam");
  });
  const Added turned = painted(h, [](Paint& p) {
    p.text_rotated({100, 100}, nullptr, 14, Color32::opaque(255, 255, 255), "Beam",
                   std::numbers::pi_v<float> / 2);
  });
  ASSERT_GT(flat.vertices, 0);
  EXPECT_EQ(turned.vertices, flat.vertices);
  // A quarter turn clockwise: x extents become y extents below the pivot,
  // the y extents become x extents left of it.
  EXPECT_NEAR(turned.bounds.min.y - 100, flat.bounds.min.x - 100, 0.01f);
  EXPECT_NEAR(turned.bounds.max.y - 100, flat.bounds.max.x - 100, 0.01f);
  EXPECT_NEAR(100 - turned.bounds.max.x, flat.bounds.min.y - 100, 0.01f);
  EXPECT_NEAR(100 - turned.bounds.min.x, flat.bounds.max.y - 100, 0.01f);
}

TEST(Paint, ShadowsAreNineSlicesOfTheBlurTexture) {
  UiHarness h;
  const Rect r{{100, 100}, {300, 200}};
  const Added a = painted(h, [&](Paint& p) {
    p.shadow(r, 12, {0, 4}, Color32::from_unmultiplied(0, 0, 0, 96));
  });
  EXPECT_EQ(a.vertices, 9 * 4);
  EXPECT_EQ(a.bounds, (Rect{{88, 92}, {312, 216}}));
  const auto texture = h.textures().find(Paint::kShadowTexture);
  ASSERT_TRUE(texture);
  const Image* image = h.texture_memory().image(texture->id);
  ASSERT_NE(image, nullptr);
  // Opaque inside the square, clear at the rim, half at the edge.
  EXPECT_EQ(image->pixel(32, 32)[3], 255);
  EXPECT_EQ(image->pixel(0, 0)[3], 0);
  // Pixel 16's centre lies half a pixel inside the edge.
  EXPECT_NEAR(image->pixel(16, 32)[3], 128, 12);
  EXPECT_NEAR(image->pixel(15, 32)[3], 128, 12);
  // Drawn again, the texture is reused.
  painted(h, [&](Paint& p) { p.shadow(r, 12, {0, 4}, Color32::from_unmultiplied(0, 0, 0, 96)); });
  EXPECT_EQ(h.texture_memory().count(), 1u);
}

TEST(TextureCache, UploadsInPlaceWhileTheSizeStays) {
  MemoryTextures memory;
  TextureCache cache(memory);
  Image a = Image::blank(4, 4);
  a.pixel(1, 1)[0] = 9;
  const TextureId first = cache.upload("thumb", a);
  a.pixel(1, 1)[0] = 10;
  EXPECT_EQ(cache.upload("thumb", a), first);
  EXPECT_EQ(memory.image(first)->pixel(1, 1)[0], 10);
  const TextureId bigger = cache.upload("thumb", Image::blank(8, 4));
  EXPECT_NE(bigger, first);
  EXPECT_EQ(memory.image(first), nullptr);
  EXPECT_EQ(cache.find("thumb")->width, 8);
  EXPECT_EQ(memory.count(), 1u);
  cache.remove("thumb");
  EXPECT_EQ(memory.count(), 0u);
  EXPECT_FALSE(cache.find("thumb"));
}

TEST(Cursors, ShapesMissingFromTheStandardSetAreDrawn) {
  struct Case {
    CursorIcon icon;
    bool drawn;
  };
  const Case cases[] = {{CursorIcon::Default, false},
                        {CursorIcon::Hand, false},
                        {CursorIcon::Text, false},
                        {CursorIcon::Crosshair, false},
                        {CursorIcon::ResizeHorizontal, false},
                        {CursorIcon::ResizeVertical, false},
                        {CursorIcon::Grab, true},
                        {CursorIcon::Grabbing, true},
                        {CursorIcon::Copy, true},
                        {CursorIcon::NotAllowed, true},
                        {CursorIcon::ResizeNwse, true},
                        {CursorIcon::ResizeNesw, true}};
  static_assert(std::size(cases) == kCursorIconCount);
  for (const Case& c : cases) {
    const auto image = cursor_image(c.icon);
    ASSERT_EQ(image.has_value(), c.drawn) << int(c.icon);
    if (!image) continue;
    int white = 0, black = 0;
    for (int y = 0; y < image->image.height; ++y)
      for (int x = 0; x < image->image.width; ++x) {
        const std::uint8_t* p = image->image.pixel(x, y);
        if (p[3] == 255 && p[0] == 255) ++white;
        if (p[3] == 255 && p[0] == 0) ++black;
      }
    EXPECT_GT(white, 20) << int(c.icon);
    EXPECT_GT(black, 20) << int(c.icon);
    EXPECT_EQ(image->image.pixel(23, 0)[3], 0) << int(c.icon);
    EXPECT_LT(image->hot_x, image->image.width);
  }
  // Mirror images of each other.
  const auto a = cursor_image(CursorIcon::ResizeNwse), b = cursor_image(CursorIcon::ResizeNesw);
  EXPECT_NE(a->image.rgba, b->image.rgba);
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
