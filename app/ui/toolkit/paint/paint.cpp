#include "app/ui/toolkit/paint/paint.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/recorder.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
constexpr int kSlotArcPoints = 9;  // per corner
constexpr int kSlotVertices = 4 * kSlotArcPoints;
constexpr int kSlotIndices = (kSlotVertices - 2) * 3;
constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

CornerRadii fitted(Rect rect, CornerRadii r) {
  const float limit = std::max(0.0f, std::min(rect.width(), rect.height()) * 0.5f);
  return {std::clamp(r.nw, 0.0f, limit), std::clamp(r.ne, 0.0f, limit), std::clamp(r.se, 0.0f, limit),
          std::clamp(r.sw, 0.0f, limit)};
}

// The outline of a rounded rectangle as kSlotVertices points, clockwise on
// screen from the top-left corner's arc.
void outline_points(Rect rect, CornerRadii radii, ImVec2* out) {
  const CornerRadii r = fitted(rect, radii);
  const struct {
    Vec2 center;
    float radius;
    float start;
  } corners[4] = {
      {{rect.min.x + r.nw, rect.min.y + r.nw}, r.nw, 2 * kHalfPi},
      {{rect.max.x - r.ne, rect.min.y + r.ne}, r.ne, 3 * kHalfPi},
      {{rect.max.x - r.se, rect.max.y - r.se}, r.se, 0.0f},
      {{rect.min.x + r.sw, rect.max.y - r.sw}, r.sw, kHalfPi},
  };
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < kSlotArcPoints; ++i) {
      const float a = corners[c].start + kHalfPi * static_cast<float>(i) / (kSlotArcPoints - 1);
      *out++ = ImVec2(corners[c].center.x + std::cos(a) * corners[c].radius,
                      corners[c].center.y + std::sin(a) * corners[c].radius);
    }
  }
}

float normal_cdf(float x) { return 0.5f * std::erfc(-x / std::numbers::sqrt2_v<float>); }
}  // namespace

Paint::Paint(Ui& ui) : ui_(ui), list_(ui.draw_list()) {}

void Paint::path_rect(Rect rect, CornerRadii radii) {
  const CornerRadii r = fitted(rect, radii);
  auto corner = [&](float radius, Vec2 sharp, Vec2 center, float start) {
    if (radius <= 0.0f)
      list_->PathLineTo(im(sharp));
    else
      list_->PathArcTo(im(center), radius, start, start + kHalfPi);
  };
  corner(r.nw, rect.min, {rect.min.x + r.nw, rect.min.y + r.nw}, 2 * kHalfPi);
  corner(r.ne, {rect.max.x, rect.min.y}, {rect.max.x - r.ne, rect.min.y + r.ne}, 3 * kHalfPi);
  corner(r.se, rect.max, {rect.max.x - r.se, rect.max.y - r.se}, 0.0f);
  corner(r.sw, {rect.min.x, rect.max.y}, {rect.min.x + r.sw, rect.max.y - r.sw}, kHalfPi);
}

void Paint::fill_rect(Rect rect, Color32 color, CornerRadii radii) {
  if (DrawRecorder* rec = ui_.recorder()) rec->fill(rect, color);
  if (color.a == 0 || rect.empty()) return;
  if (!radii.any()) {
    list_->AddRectFilled(im(rect.min), im(rect.max), color.to_imu32());
    return;
  }
  path_rect(rect, radii);
  list_->PathFillConvex(color.to_imu32());
}

void Paint::stroke_rect(Rect rect, float width, Color32 color, CornerRadii radii, StrokeAlign align) {
  if (color.a == 0 || width <= 0.0f) return;
  if (DrawRecorder* rec = ui_.recorder())
    rec->stroke({rect, width, color, radii.nw, static_cast<unsigned char>(align)});
  // The stroke is centred on the path: move the path by half the width for
  // strokes inside or outside the outline, and the corner radii with it.
  const float shift = align == StrokeAlign::Inside    ? -width * 0.5f
                      : align == StrokeAlign::Outside ? width * 0.5f
                                                      : 0.0f;
  const Rect path = rect.expand(shift);
  auto moved = [&](float r) { return r > 0.0f ? std::max(0.0f, r + shift) : 0.0f; };
  path_rect(path, {moved(radii.nw), moved(radii.ne), moved(radii.se), moved(radii.sw)});
  list_->PathStroke(color.to_imu32(), ImDrawFlags_Closed, width);
}

void Paint::line(Vec2 a, Vec2 b, float width, Color32 color) {
  if (color.a == 0) return;
  list_->AddLine(im(a), im(b), color.to_imu32(), width);
}

void Paint::dashed_line(Vec2 a, Vec2 b, float width, Color32 color, float dash, float gap, float phase) {
  const float length = (b - a).length();
  const float period = dash + gap;
  if (color.a == 0 || length <= 0.0f || dash <= 0.0f || period <= 0.0f) return;
  const Vec2 dir = (b - a) * (1.0f / length);
  float t = -std::fmod(std::max(phase, 0.0f), period);
  for (; t < length; t += period) {
    const float s = std::max(t, 0.0f);
    const float e = std::min(t + dash, length);
    if (e > s) list_->AddLine(im(a + dir * s), im(a + dir * e), color.to_imu32(), width);
  }
}

void Paint::fill_circle(Vec2 center, float radius, Color32 color) {
  if (color.a == 0) return;
  list_->AddCircleFilled(im(center), radius, color.to_imu32());
}

void Paint::shadow(Rect rect, float blur, Vec2 offset, Color32 color) {
  if (color.a == 0) return;
  const Rect r = rect.translate(offset);
  if (DrawRecorder* rec = ui_.recorder()) rec->shadow({r, blur, color});
  TextureCache* textures = ui_.textures();
  if (blur <= 0.0f || !textures) {
    list_->AddRectFilled(im(r.min), im(r.max), color.to_imu32());
    return;
  }
  auto entry = textures->find(kShadowTexture);
  const TextureId texture = entry ? entry->id : textures->upload(kShadowTexture, make_shadow_image(64));
  // Nine slices: corners from the texture's quarters, edges and centre
  // stretched from its middle row and column. A rectangle narrower than the
  // blur shares the middle.
  const float bx = std::min(blur, r.width() * 0.5f), by = std::min(blur, r.height() * 0.5f);
  const float xs[4] = {r.min.x - blur, r.min.x + bx, r.max.x - bx, r.max.x + blur};
  const float ys[4] = {r.min.y - blur, r.min.y + by, r.max.y - by, r.max.y + blur};
  const float us[4] = {0.0f, 0.25f + 0.25f * bx / blur, 0.75f - 0.25f * bx / blur, 1.0f};
  const float vs[4] = {0.0f, 0.25f + 0.25f * by / blur, 0.75f - 0.25f * by / blur, 1.0f};
  list_->PushTextureID(reinterpret_cast<ImTextureID>(texture));
  list_->PrimReserve(9 * 6, 9 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      list_->PrimRectUV(ImVec2(xs[x], ys[y]), ImVec2(xs[x + 1], ys[y + 1]), ImVec2(us[x], vs[y]),
                        ImVec2(us[x + 1], vs[y + 1]), color.to_imu32());
  list_->PopTextureID();
}

void Paint::text(Vec2 position, ImFont* font, float size, Color32 color, std::string_view text) {
  if (DrawRecorder* rec = ui_.recorder()) rec->text(text, position, color, size);
  if (color.a == 0 || text.empty()) return;
  list_->AddText(font ? font : ImGui::GetFont(), size, im(position), color.to_imu32(), text.data(),
                 text.data() + text.size());
}

void Paint::text_rotated(Vec2 pivot, ImFont* font, float size, Color32 color, std::string_view text,
                         float radians) {
  const int first = list_->VtxBuffer.Size;
  this->text(pivot, font, size, color, text);
  if (DrawRecorder* rec = ui_.recorder()) rec->turn_last_text(radians);
  const float c = std::cos(radians), s = std::sin(radians);
  for (int i = first; i < list_->VtxBuffer.Size; ++i) {
    ImVec2& p = list_->VtxBuffer[i].pos;
    const float dx = p.x - pivot.x, dy = p.y - pivot.y;
    p = ImVec2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
  }
}

void Paint::mesh(std::span<const MeshVertex> vertices, std::span<const std::uint16_t> indices) {
  if (vertices.empty() || indices.empty()) return;
  list_->PrimReserve(static_cast<int>(indices.size()), static_cast<int>(vertices.size()));
  const ImVec2 uv = list_->_Data->TexUvWhitePixel;
  const ImDrawIdx base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
  for (const MeshVertex& v : vertices) {
    list_->_VtxWritePtr->pos = im(v.position);
    list_->_VtxWritePtr->uv = uv;
    list_->_VtxWritePtr->col = v.color.to_imu32();
    ++list_->_VtxWritePtr;
  }
  for (const std::uint16_t i : indices) *list_->_IdxWritePtr++ = static_cast<ImDrawIdx>(base + i);
  list_->_VtxCurrentIdx += static_cast<unsigned>(vertices.size());
}

void Paint::image(TextureId texture, Rect rect, Color32 tint, Vec2 uv0, Vec2 uv1) {
  list_->AddImage(reinterpret_cast<ImTextureID>(texture), im(rect.min), im(rect.max), im(uv0), im(uv1),
                  tint.to_imu32());
}

ShapeSlot Paint::reserve_slot() {
  list_->PrimReserve(kSlotIndices, kSlotVertices);
  const ImVec2 uv = list_->_Data->TexUvWhitePixel;
  const int first = list_->VtxBuffer.Size - kSlotVertices;
  const ImDrawIdx base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
  for (int i = 0; i < kSlotVertices; ++i) {
    list_->_VtxWritePtr->pos = ImVec2(0, 0);
    list_->_VtxWritePtr->uv = uv;
    list_->_VtxWritePtr->col = 0;
    ++list_->_VtxWritePtr;
  }
  // A fan over the convex outline.
  for (int i = 1; i + 1 < kSlotVertices; ++i) {
    *list_->_IdxWritePtr++ = base;
    *list_->_IdxWritePtr++ = static_cast<ImDrawIdx>(base + i);
    *list_->_IdxWritePtr++ = static_cast<ImDrawIdx>(base + i + 1);
  }
  list_->_VtxCurrentIdx += kSlotVertices;
  return {list_, first};
}

void Paint::fill_slot(ShapeSlot slot, Rect rect, Color32 color, CornerRadii radii) {
  if (!slot.list || slot.first_vertex < 0) return;
  if (DrawRecorder* rec = ui_.recorder()) rec->fill(rect, color);
  ImVec2 points[kSlotVertices];
  outline_points(rect, radii, points);
  const ImU32 col = color.to_imu32();
  for (int i = 0; i < kSlotVertices; ++i) {
    ImDrawVert& v = slot.list->VtxBuffer[slot.first_vertex + i];
    v.pos = points[i];
    v.col = col;
  }
}

Image make_shadow_image(int size) {
  Image image = Image::blank(size, size);
  // The square's edges lie a quarter and three quarters across; the blur
  // reaches a quarter on each side (three standard deviations).
  const float edge0 = size * 0.25f, edge1 = size * 0.75f, sigma = size * 0.25f / 3.0f;
  // Normalised so the middle is fully covered (the tails of three standard
  // deviations leave it a hair short).
  const float middle = normal_cdf((size * 0.5f - edge0) / sigma) - normal_cdf((size * 0.5f - edge1) / sigma);
  auto coverage = [&](float x) {
    return (normal_cdf((x - edge0) / sigma) - normal_cdf((x - edge1) / sigma)) / middle;
  };
  for (int y = 0; y < size; ++y) {
    const float cy = coverage(static_cast<float>(y) + 0.5f);
    for (int x = 0; x < size; ++x) {
      const float a = coverage(static_cast<float>(x) + 0.5f) * cy;
      std::uint8_t* p = image.pixel(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }
  return image;
}

}  // namespace quorvexia::app::ui::toolkit
