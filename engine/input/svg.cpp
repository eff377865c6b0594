#include "engine/input/svg.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/input/bezier.hpp"
#include "engine/input/media_file.hpp"
#include "engine/input/sampling.hpp"
#include "engine/input/svg/document.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::input {

namespace {

// Components all below this are too dark for a laser: such artwork draws white.
constexpr std::uint8_t kDarkLimit = 11;

float polyline_length(const std::vector<Vec2>& pts) {
  float total = 0.0f;
  for (std::size_t i = 1; i < pts.size(); ++i) total += length(pts[i] - pts[i - 1]);
  return total;
}

Rgb8 path_colour(const svg::PathNode& path) {
  Rgb8 c{255, 255, 255};
  if (path.stroke && path.stroke->colour) {
    c = *path.stroke->colour;
  } else if (path.fill && path.fill->colour) {
    c = *path.fill->colour;
  }
  if (c.r < kDarkLimit && c.g < kDarkLimit && c.b < kDarkLimit) c = Rgb8{255, 255, 255};
  return c;
}

void emit(std::vector<Vec2>& polyline, Rgb8 colour, const SvgNormalisation& n, std::vector<SvgPath>& out) {
  if (polyline.size() >= 2) {
    SvgPath path{{}, colour};
    path.points.reserve(polyline.size());
    for (Vec2 p : polyline)
      path.points.push_back(
          {2.0f * (p.x + n.offset_x) / n.size - 1.0f, 1.0f - 2.0f * (p.y + n.offset_y) / n.size});
    out.push_back(std::move(path));
  }
  polyline.clear();
}

void convert_path(const svg::PathNode& path, const SvgNormalisation& n, std::vector<SvgPath>& out,
                  float tol) {
  using K = svg::PathSegment::Kind;
  const Rgb8 colour = path_colour(path);
  std::vector<Vec2> polyline;
  Vec2 current, start;
  for (const svg::PathSegment& seg : path.segments) {
    const Vec2 p = path.transform.apply(seg.p);
    switch (seg.kind) {
      case K::MoveTo:
        emit(polyline, colour, n, out);
        polyline.push_back(p);
        current = start = p;
        break;
      case K::LineTo:
        polyline.push_back(p);
        current = p;
        break;
      case K::QuadTo:
        flatten_quad(polyline, current, path.transform.apply(seg.c1), p, tol);
        current = p;
        break;
      case K::CubicTo:
        flatten_cubic(polyline, current, path.transform.apply(seg.c1), path.transform.apply(seg.c2), p, tol);
        current = p;
        break;
      case K::Close:
        if (polyline.size() >= 2 && !(polyline.back() == start)) polyline.push_back(start);
        current = start;
        break;
    }
  }
  emit(polyline, colour, n, out);
}

Vec2 first(const SvgPath& p) { return p.points.front(); }
Vec2 last(const SvgPath& p) { return p.points.back(); }
bool is_open(const SvgPath& p) { return length_squared(last(p) - first(p)) >= 1e-6f; }
float distance(Vec2 a, Vec2 b) { return length(a - b); }

}  // namespace

void process_group(const svg::GroupNode& group, const SvgNormalisation& norm, std::vector<SvgPath>& out,
                   float tolerance) {
  for (const svg::Node& child : group.children) {
    if (const auto* g = std::get_if<svg::GroupNode>(&child.value)) {
      process_group(*g, norm, out, tolerance);
    } else {
      convert_path(std::get<svg::PathNode>(child.value), norm, out, tolerance);
    }
  }
}

void order_svg_paths(std::vector<SvgPath>& paths) {
  if (paths.size() < 2) return;
  std::vector<SvgPath> remaining = std::move(paths);
  paths.clear();
  paths.reserve(remaining.size());
  Vec2 current{0.0f, 0.0f};
  while (!remaining.empty()) {
    float best = std::numeric_limits<float>::max();
    std::size_t chosen = 0;
    bool reversed = false;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      const float df = length_squared(first(remaining[i]) - current);
      const float dl = length_squared(last(remaining[i]) - current);
      if (df < best) {
        best = df;
        chosen = i;
        reversed = false;
      }
      if (dl < best && dl < df) {
        best = dl;
        chosen = i;
        reversed = true;
      }
    }
    SvgPath next = std::move(remaining[chosen]);
    if (chosen + 1 != remaining.size()) remaining[chosen] = std::move(remaining.back());
    remaining.pop_back();
    if (reversed && is_open(next)) std::reverse(next.points.begin(), next.points.end());
    current = last(next);
    paths.push_back(std::move(next));
  }

  const std::size_t n = paths.size();
  if (n < 3) return;
  for (int reversal = 0; reversal < 5; ++reversal) {
    bool improved = false;
    for (std::size_t i = 0; i + 1 < n && !improved; ++i) {
      for (std::size_t j = i + 1; j < n && !improved; ++j) {
        const Vec2 p = i == 0 ? Vec2{0.0f, 0.0f} : last(paths[i - 1]);
        const Vec2 s = first(paths[i]), e = last(paths[j]);
        float present = distance(p, s), alternative = distance(p, e);
        if (j + 1 < n) {
          const Vec2 next = first(paths[j + 1]);
          present += distance(e, next);
          alternative += distance(s, next);
        }
        if (present - alternative > 1e-6f) {
          std::reverse(paths.begin() + static_cast<std::ptrdiff_t>(i),
                       paths.begin() + static_cast<std::ptrdiff_t>(j) + 1);
          for (std::size_t k = i; k <= j; ++k)
            if (is_open(paths[k])) std::reverse(paths[k].points.begin(), paths[k].points.end());
          improved = true;
        }
      }
    }
    if (!improved) break;
  }
}

std::expected<SvgContent, std::string> load_svg_from_text(std::string_view text) {
  auto doc = svg::parse_document(text);
  if (!doc) return std::unexpected(fmt::format("Failed to parse SVG: {}", doc.error()));
  if (!(doc->width > 0.0f) || !(doc->height > 0.0f)) return std::unexpected(std::string("Invalid SVG size"));
  const float size = std::max(doc->width, doc->height);
  const SvgNormalisation norm{size, (size - doc->width) / 2.0f, (size - doc->height) / 2.0f};
  SvgContent content;
  process_group(doc->root, norm, content.paths, size * 0.002f);
  for (const SvgPath& p : content.paths) content.total_length += polyline_length(p.points);
  order_svg_paths(content.paths);
  return content;
}

std::expected<SvgContent, std::string> load_svg(const std::string& path) {
  auto bytes = read_media_file(path);
  if (!bytes) {
    if (bytes.error().kind == MediaFileError::Kind::TooLarge)
      return std::unexpected(media_budget_exceeded_message());
    return std::unexpected(fmt::format("Failed to read SVG: {}", bytes.error().system_text));
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!is_valid_utf8(text))
    return std::unexpected(std::string("Failed to read SVG: stream did not contain valid UTF-8"));
  return load_svg_from_text(text);
}

PathFrame SvgContent::sample_to_path_frame(std::size_t n) const {
  PathFrame frame;
  if (paths.empty() || n == 0) return frame;
  const float spacing = n == 1 ? total_length : total_length / static_cast<float>(n);
  for (const SvgPath& p : paths) {
    if (p.points.size() < 2) continue;
    Stroke stroke;
    sample_polyline_to_path_points(p.points, p.colour.r, p.colour.g, p.colour.b, stroke.points, spacing);
    if (!stroke.points.empty()) frame.push_back(std::move(stroke));
  }
  return frame;
}

std::vector<FlatPoint> SvgContent::sample_to_points(std::size_t n) const {
  std::vector<FlatPoint> out;
  if (paths.empty() || n == 0) return out;
  out.reserve(n);
  const float spacing = n == 1 ? total_length : total_length / static_cast<float>(n);
  for (const SvgPath& p : paths) {
    if (p.points.size() < 2) continue;
    if (!out.empty()) out.push_back(FlatPoint{p.points.front().x, p.points.front().y, std::nullopt, true});
    walk_evenly(p.points, spacing, [&](Vec2 q) { out.push_back(FlatPoint{q.x, q.y, p.colour, false}); });
  }
  return out;
}

}  // namespace quorvexia::engine::input
