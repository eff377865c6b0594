// Drawing into the current area of a frame: rectangles with a radius per
// corner, strokes inside, on or outside an outline, blurred shadows, dashed
// lines, text (also rotated), meshes with a colour per vertex, and shape
// slots reserved early in the frame and filled once their size is known (a
// background behind content that is laid out later).
//
// Colours are premultiplied (Color32); they are converted for the draw list
// at each call.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/color.hpp"
#include "app/ui/toolkit/paint/texture_cache.hpp"

struct ImDrawList;
struct ImFont;

namespace quorvexia::app::ui::toolkit {

class Ui;

struct CornerRadii {
  float nw = 0.0f;
  float ne = 0.0f;
  float se = 0.0f;
  float sw = 0.0f;

  static constexpr CornerRadii all(float r) { return {r, r, r, r}; }
  constexpr bool any() const { return nw > 0 || ne > 0 || se > 0 || sw > 0; }
};

enum class StrokeAlign : std::uint8_t { Center, Inside, Outside };

struct MeshVertex {
  Vec2 position;
  Color32 color;
};

// A place in the draw order taken early and painted later in the frame.
struct ShapeSlot {
  ImDrawList* list = nullptr;
  int first_vertex = -1;
};

class Paint {
 public:
  // Paints into the current area of `ui`.
  explicit Paint(Ui& ui);
  Paint(Ui& ui, ImDrawList* list) : ui_(ui), list_(list) {}

  ImDrawList* list() const { return list_; }

  void fill_rect(Rect rect, Color32 color, CornerRadii radii = {});
  void stroke_rect(Rect rect, float width, Color32 color, CornerRadii radii = {},
                   StrokeAlign align = StrokeAlign::Center);
  void line(Vec2 a, Vec2 b, float width, Color32 color);
  // Dashes of `dash` points with `gap` points between them, starting
  // `phase` points into the pattern.
  void dashed_line(Vec2 a, Vec2 b, float width, Color32 color, float dash, float gap, float phase = 0.0f);
  void fill_circle(Vec2 center, float radius, Color32 color);
  // A soft shadow of `rect` moved by `offset`, fading out over `blur` points.
  void shadow(Rect rect, float blur, Vec2 offset, Color32 color);

  // Text with its top-left corner at `position`; `font` null: the frame's font.
  void text(Vec2 position, ImFont* font, float size, Color32 color, std::string_view text);
  // Text turned by `radians` (clockwise on screen) about `pivot`, which is
  // the text's top-left corner before turning.
  void text_rotated(Vec2 pivot, ImFont* font, float size, Color32 color, std::string_view text,
                    float radians);

  // Triangles with a colour per vertex; `indices` index `vertices`.
  void mesh(std::span<const MeshVertex> vertices, std::span<const std::uint16_t> indices);
  void image(TextureId texture, Rect rect, Color32 tint = Color32::opaque(255, 255, 255), Vec2 uv0 = {0, 0},
             Vec2 uv1 = {1, 1});

  // Reserves a filled shape drawn at this point of the order; invisible
  // until filled.
  ShapeSlot reserve_slot();
  // Fills the slot with a rectangle (corner radii up to half its size).
  void fill_slot(ShapeSlot slot, Rect rect, Color32 color, CornerRadii radii = {});

  // The name of the shadow texture in the texture cache.
  static constexpr const char* kShadowTexture = "toolkit.shadow";

 private:
  void path_rect(Rect rect, CornerRadii radii);
  Ui& ui_;
  ImDrawList* list_;
};

// The shadow texture: a square blurred by a Gaussian, its edges a quarter
// and three quarters across, white with the blur in alpha.
Image make_shadow_image(int size);

}  // namespace quorvexia::app::ui::toolkit
