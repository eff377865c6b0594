// The preview's laser output painted by the GUI's own painter, without GPU
// effects: the worker's prebuilt geometry (lines as a triangle mesh, single
// points as dots) becomes draw-list shapes. Every CPU preview paints through
// here: the main canvas when GPU effects are off or unavailable, the
// output-group preview windows, the node-graph frame previews and the form
// rows' previews.
//
// Thread ownership: the GUI thread.
#pragma once

#include <cstdint>
#include <span>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/color.hpp"
#include "engine/geometry/preview.hpp"

namespace quorvexia::app::ui::toolkit {
class Paint;
}

namespace quorvexia::app::ui::preview {

using toolkit::Color32;
using toolkit::Rect;

// A linear-light colour as the screen shows it: the hue at full value, the
// brightness as opacity. The brightest channel sets the scale, so a channel
// above 1 is normalised rather than clipped; a channel that is not a number
// counts as dark.
Color32 color_to_light(float r, float g, float b, float a);
inline Color32 color_to_light(const float (&rgba)[4]) { return color_to_light(rgba[0], rgba[1], rgba[2], rgba[3]); }

// Paints geometry of the unit square (y down) into `rect`: every dot as a
// filled circle of diameter `line_width` points, then the line mesh over
// them. Empty lists paint nothing.
void render_overlay_from_geometry(toolkit::Paint& painter, Rect rect,
                                  std::span<const engine::geometry::StrokeVertex> vertices,
                                  std::span<const std::uint32_t> indices, float line_width,
                                  std::span<const engine::geometry::DotInstance> dots);

// The same for a whole prebuilt geometry (null lists count as empty).
void render_overlay_from_geometry(toolkit::Paint& painter, Rect rect,
                                  const engine::geometry::PrebuiltGeometry& geometry, float line_width);

// Whether a prebuilt geometry has anything to paint (lines or dots).
bool has_output(const engine::geometry::PrebuiltGeometry& geometry);

}  // namespace quorvexia::app::ui::preview
