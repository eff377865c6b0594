#include "app/ui/preview/overlay.hpp"

#include <imgui.h>

#include <array>
#include <cmath>
#include <cstring>

#include "app/ui/preview/mesh_writer.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::preview {

namespace {

// 0..255 truncated; NaN and negatives give 0.
std::uint8_t to_byte(float v) {
  if (!(v > 0.0f)) return 0;
  return v < 255.0f ? static_cast<std::uint8_t>(v) : std::uint8_t{255};
}

template <class T>
std::span<const T> list_of(const std::shared_ptr<const std::vector<T>>& list) {
  return list ? std::span<const T>(*list) : std::span<const T>();
}

}  // namespace

namespace {

// The light's colour with its hue at full value, unmultiplied, and its
// opacity; alpha 0 for no light.
struct Light {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

inline Light light_of(float r, float g, float b, float a) {
  // fmax ignores a NaN in favour of the other argument.
  const float m = std::fmax(std::fmax(r, g), b);
  if (!(m > 0.0f)) return {};
  const std::uint8_t alpha = to_byte(m * a * 255.0f);
  if (alpha == 0) return {};
  const float scale = 255.0f / m;
  return {to_byte(r * scale), to_byte(g * scale), to_byte(b * scale), alpha};
}

// A light as the draw list takes it (straight alpha, R in the low byte):
// the unmultiplied hue and opacity packed as they are, with no round trip
// through the premultiplied form.
inline ImU32 packed_light(const float (&c)[4]) {
  const Light l = light_of(c[0], c[1], c[2], c[3]);
  if (l.a == 0) return 0;
  return IM_COL32(l.r, l.g, l.b, l.a);
}

}  // namespace

Color32 color_to_light(float r, float g, float b, float a) {
  const Light l = light_of(r, g, b, a);
  if (l.a == 0) return Color32::transparent();
  if (l.a == 255) return Color32::opaque(l.r, l.g, l.b);
  return Color32::from_unmultiplied(l.r, l.g, l.b, l.a);
}

void render_overlay_from_geometry(toolkit::Paint& painter, Rect rect,
                                  std::span<const engine::geometry::StrokeVertex> vertices,
                                  std::span<const std::uint32_t> indices, float line_width,
                                  std::span<const engine::geometry::DotInstance> dots) {
  const toolkit::Vec2 origin = rect.min, size = rect.size();
  const float radius = line_width * 0.5f;
  for (const engine::geometry::DotInstance& dot : dots)
    painter.fill_circle({origin.x + dot.center[0] * size.x, origin.y + dot.center[1] * size.y}, radius,
                        color_to_light(dot.color));
  if (vertices.empty()) return;
  detail::add_mesh(*painter.list(), static_cast<std::uint32_t>(vertices.size()), indices,
                   [&, last = std::array<float, 4>{0, 0, 0, 0}, packed = ImU32{0}](std::uint32_t i,
                                                                                      ImDrawVert& out) mutable {
                     const engine::geometry::StrokeVertex& v = vertices[i];
                     out.pos = ImVec2(origin.x + v.position[0] * size.x, origin.y + v.position[1] * size.y);
                     // Neighbouring vertices mostly share their colour.
                     if (std::memcmp(last.data(), v.color, sizeof v.color) != 0) {
                       std::memcpy(last.data(), v.color, sizeof v.color);
                       packed = packed_light(v.color);
                     }
                     out.col = packed;
                   });
}

void render_overlay_from_geometry(toolkit::Paint& painter, Rect rect,
                                  const engine::geometry::PrebuiltGeometry& geometry, float line_width) {
  render_overlay_from_geometry(painter, rect, list_of(geometry.vertices), list_of(geometry.indices), line_width,
                               list_of(geometry.dots));
}

bool has_output(const engine::geometry::PrebuiltGeometry& geometry) {
  return (geometry.vertices && !geometry.vertices->empty()) || (geometry.dots && !geometry.dots->empty());
}

}  // namespace quorvexia::app::ui::preview
