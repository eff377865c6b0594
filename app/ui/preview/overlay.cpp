#include "app/ui/preview/overlay.hpp"

#include <imgui.h>

#include <cmath>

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

Color32 color_to_light(float r, float g, float b, float a) {
  // fmax ignores a NaN in favour of the other argument.
  const float m = std::fmax(std::fmax(r, g), b);
  if (!(m > 0.0f)) return Color32::transparent();
  const std::uint8_t alpha = to_byte(m * a * 255.0f);
  if (alpha == 0) return Color32::transparent();
  const float scale = 255.0f / m;
  const std::uint8_t cr = to_byte(r * scale), cg = to_byte(g * scale), cb = to_byte(b * scale);
  if (alpha == 255) return Color32::opaque(cr, cg, cb);
  return Color32::from_unmultiplied(cr, cg, cb, alpha);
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
                   [&](std::uint32_t i, ImDrawVert& out) {
                     const engine::geometry::StrokeVertex& v = vertices[i];
                     out.pos = ImVec2(origin.x + v.position[0] * size.x, origin.y + v.position[1] * size.y);
                     out.col = color_to_light(v.color).to_imu32();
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
