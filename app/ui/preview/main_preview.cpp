#include "app/ui/preview/main_preview.hpp"

#include <imgui.h>

#include <cmath>
#include <limits>

#include "app/ui/preview/checkerboard.hpp"
#include "app/ui/preview/interaction.hpp"
#include "app/ui/preview/mesh_writer.hpp"
#include "app/ui/preview/overlay.hpp"
#include "app/ui/preview/square.hpp"
#include "app/ui/preview_worker.hpp"
#include "app/ui/render/afterglow.hpp"
#include "app/ui/render/bloom.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/gpu_callback.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::preview {

namespace {

using engine::geometry::PrebuiltGeometry;
using toolkit::Color32;
using toolkit::Paint;
using toolkit::Rect;

// The proportional family the placeholder is set in.
constexpr std::string_view kProportionalFamily = "sans";

PreviewInteraction& no_interaction() {
  static PreviewInteraction none;
  return none;
}

void paint_background(Paint& paint, const MainPreview& in, Rect square, const theme::ThemeColors& colors) {
  if (!in.show_checkered) {
    paint.fill_rect(square, colors.canvas_bg, toolkit::CornerRadii::all(kCornerRadius));
    return;
  }
  const CheckerMesh& mesh = checkerboard(square, colors.checker_even, colors.checker_odd);
  const ImU32 even = colors.checker_even.to_imu32(), odd = colors.checker_odd.to_imu32();
  detail::add_mesh(*paint.list(), static_cast<std::uint32_t>(mesh.positions.size()), mesh.indices,
                   [&](std::uint32_t i, ImDrawVert& out) {
                     out.pos = ImVec2(mesh.positions[i].x, mesh.positions[i].y);
                     out.col = mesh.colors[i] == mesh.even ? even : odd;
                   });
}

std::string_view placeholder_text(const MainPreview& in) {
  switch (in.backdrop_kind) {
    case BackdropKind::ImageFile:
      return in.point_frame ? std::string_view() : kBrowseImageText;
    case BackdropKind::NdiVideo:
      return kConnectNdiText;
    case BackdropKind::LaserStream:
      return in.point_frame ? std::string_view() : kWaitingStreamText;
    case BackdropKind::Other:
      break;
  }
  return {};
}

void paint_backdrop(toolkit::Ui& ui, Paint& paint, const MainPreview& in, Rect square, float side,
                    const theme::ThemeColors& colors) {
  if (in.texture) {
    Rect rect = square;
    if (in.fit_texture) {
      toolkit::Vec2 size{static_cast<float>(in.texture->width), static_cast<float>(in.texture->height)};
      const float k = std::fmin(side / size.x, side / size.y);
      if (k < 1.0f) size = size * k;
      const toolkit::Vec2 centre = square.center();
      rect = {centre - size * 0.5f, centre + size * 0.5f};
    }
    paint.image(in.texture->id, rect);
    return;
  }
  const std::string_view text = placeholder_text(in);
  toolkit::FontRegistry* fonts = ui.fonts();
  if (text.empty() || !fonts) return;
  thread_local toolkit::TextLayout layout;
  toolkit::TextRun run;
  run.family = kProportionalFamily;
  run.size = kPlaceholderTextSize;
  run.color = colors.text_secondary;
  run.text = text;
  layout.build(*fonts, run, {.wrap_width = side});
  if (layout.glyphs().empty()) return;
  layout.paint(paint, square.center() - layout.size() * 0.5f);
}

void paint_graticule(Paint& paint, Rect square, float side, Color32 color) {
  const float step = side / static_cast<float>(kGraticuleDivisions);
  for (int k = 1; k < kGraticuleDivisions; ++k) {
    const float x = square.min.x + static_cast<float>(k) * step;
    paint.line({x, square.min.y}, {x, square.max.y}, 1.0f, color);
  }
  for (int k = 1; k < kGraticuleDivisions; ++k) {
    const float y = square.min.y + static_cast<float>(k) * step;
    paint.line({square.min.x, y}, {square.max.x, y}, 1.0f, color);
  }
  // Ticks across the two centre lines at every eighth of a division.
  const toolkit::Vec2 centre = square.min + toolkit::Vec2{step, step} * (kGraticuleDivisions / 2.0f);
  for (int j = 0; j < kGraticuleDivisions; ++j) {
    for (int m = 1; m < kGraticuleDivisions; ++m) {
      const float along = static_cast<float>(j) * step + static_cast<float>(m) * step / kGraticuleDivisions;
      const float half = m == kGraticuleDivisions / 2 ? kCentreTickHalfLength : kTickHalfLength;
      const float x = square.min.x + along, y = square.min.y + along;
      paint.line({x, centre.y - half}, {x, centre.y + half}, 1.0f, color);
      paint.line({centre.x - half, y}, {centre.x + half, y}, 1.0f, color);
    }
  }
}

template <class T>
std::shared_ptr<const std::vector<T>> or_empty(const std::shared_ptr<const std::vector<T>>& list,
                                               const std::shared_ptr<const std::vector<T>>& empty) {
  return list ? list : empty;
}

void add_gpu_output(toolkit::Ui& ui, const MainPreview& in, Rect square, float side) {
  const std::uint32_t pixels = pixel_size(side, ui.pixels_per_point());
  const PrebuiltGeometry none = PrebuiltGeometry::empty();
  auto afterglow = std::make_shared<render::AfterglowCallback>();
  afterglow->width = pixels;
  afterglow->height = pixels;
  if (in.geometry) {
    afterglow->geometry = {or_empty(in.geometry->vertices, none.vertices), or_empty(in.geometry->indices, none.indices),
                           or_empty(in.geometry->dots, none.dots)};
  }
  afterglow->fade = in.afterglow_params[0];
  afterglow->blur = in.afterglow_params[1];
  afterglow->pixels_per_point = ui.pixels_per_point();
  afterglow->trail = *in.gpu_afterglow;
  afterglow->visible = true;
  toolkit::add_gpu_callback(ui, square, std::move(afterglow));
  if (in.glow > 0.0f) {
    auto bloom = std::make_shared<render::BloomCallback>();
    bloom->width = pixels;
    bloom->height = pixels;
    bloom->glow = in.glow;
    bloom->pixels_per_point = ui.pixels_per_point();
    bloom->afterglow = *in.gpu_afterglow;
    toolkit::add_gpu_callback(ui, square, std::move(bloom));
  }
}

void paint_debug_points(Paint& paint, const std::vector<engine::vectorizer::Point>& points, Rect square,
                        const theme::ThemeColors& colors) {
  const ImU32 blank = colors.safety_red.to_imu32();
  for (const engine::vectorizer::Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const toolkit::Vec2 at = canvas_to_screen(square, p.x, p.y);
    if (p.blank != 0)
      paint.list()->AddCircle(ImVec2(at.x, at.y), kBlankPointRadius, blank, 0, 1.0f);
    else
      paint.fill_circle(at, kDebugPointRadius, colors.text);
  }
}

}  // namespace

std::uint32_t pixel_size(float side, float pixels_per_point) {
  const float pixels = side * pixels_per_point;
  if (!(pixels > 0.0f)) return 0;
  if (pixels >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(pixels);
}

MainPreviewResult MainPreview::show(toolkit::Ui& ui, toolkit::Lay& lay) const {
  MainPreviewResult result;
  // Layout: the largest square the region holds, centred in it.
  const float s0 = square_side(lay.available());
  const Rect rect = lay.centered({s0, s0});
  lay.allocate(lay.available());
  const toolkit::Id id = toolkit::Id::of(kCanvasId);
  toolkit::Response response =
      ui.interact(rect, id, drawing() || enable_drag_to_pan ? toolkit::Sense::click_and_drag() : toolkit::Sense::click());
  const float side = square_side(rect.size());
  const Rect square = centred_square(rect, side);
  result.canvas_rect = square;
  if (!(side > kMinSide)) return result;

  toolkit::UiMemory& memory = ui.memory();
  memory.insert(toolkit::Id::of(kMainPreviewSquareSizeKey), toolkit::Vec2{side, side});

  PreviewInteraction& steps = interaction ? *interaction : no_interaction();
  CanvasFrame frame{ui, *this, id, square, side, response, result};
  steps.space_and_selection_box(frame);
  steps.hover_and_drag(frame);
  steps.menus(frame);
  steps.clicks_and_picking(frame);

  const std::shared_ptr<const theme::ThemeColors> palette = theme::current();
  const theme::ThemeColors& colors = *palette;
  const bool document = document_view();
  ui.push_clip(square);
  Paint paint(ui);
  paint_background(paint, *this, square, colors);
  if (!document && show_video) paint_backdrop(ui, paint, *this, square, side, colors);
  if (show_oscilloscope_grid) paint_graticule(paint, square, side, colors.grid);
  steps.paint_hover_halo(frame);
  if (!document) {
    if (gpu_afterglow && (*gpu_afterglow || glow > 0.0f))
      add_gpu_output(ui, *this, square, side);
    else if (geometry && has_output(*geometry))
      render_overlay_from_geometry(paint, square, *geometry, line_width);
    if (debug_show_points && point_frame) paint_debug_points(paint, *point_frame, square, colors);
    if (gpu_afterglow && glow > 0.0f) {
      auto overlay = std::make_shared<render::BloomOverlayCallback>();
      overlay->glow = glow;
      toolkit::add_gpu_callback(ui, square, std::move(overlay));
    }
  }
  memory.insert(toolkit::Id::of(kSelectionBoxShownKey), steps.paint_selection_box(frame));
  if (mask_shape) steps.mask_editing(frame);
  if (draw_overlay) {
    DrawStep step = steps.draw_overlay(frame);
    if (draw_overlay->changed || step.changed) {
      engine::clip::DrawSettings settings = draw_overlay->settings ? *draw_overlay->settings : engine::clip::DrawSettings{};
      if (step.objects) settings.objects = std::move(*step.objects);
      result.draw_settings = MainPreviewResult::DrawChange{draw_overlay->target, std::move(settings)};
      result.dragging = true;
    }
    if (step.document) result.target_document = MainPreviewResult::DocumentChange{draw_overlay->target, std::move(*step.document)};
  }
  paint.stroke_rect(square, 1.0f, colors.canvas_border, toolkit::CornerRadii::all(kCornerRadius),
                    toolkit::StrokeAlign::Inside);
  ui.pop_clip();
  return result;
}

}  // namespace quorvexia::app::ui::preview
