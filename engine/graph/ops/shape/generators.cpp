#include "engine/graph/ops/shape/generators.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/graph/ops/shape/shape_math.hpp"

namespace quorvexia::engine::graph::shape_generators {

using namespace shape_math;
using clip::ShapeSettings;

namespace {

float frac(std::size_t i, std::size_t n) { return static_cast<float>(i) / static_cast<float>(n); }

// Cumulative arc length of curve(t), t in 0..1, sampled at pieces + 1
// evenly spaced parameters; lengths must hold pieces + 1 values.
template <class Curve>
void fill_length_table(std::vector<float>& lengths, std::size_t pieces, const Curve& curve) {
  float px, py;
  curve(0.0f, px, py);
  lengths[0] = 0.0f;
  for (std::size_t k = 1; k <= pieces; ++k) {
    float x, y;
    curve(frac(k, pieces), x, y);
    lengths[k] = lengths[k - 1] + std::hypot(x - px, y - py);
    px = x;
    py = y;
  }
}

// The arc-length table of this thread, holding n values (not set); its
// storage is kept from call to call.
std::vector<float>& length_table(std::size_t n) {
  thread_local std::vector<float> table;
  table.resize(n);
  return table;
}

// The first point again, after n generated points.
void close(Stroke& s) {
  if (!s.points.empty()) s.points.push_back(s.points.front());
}

// The stroke emptied (storage kept) and its flags cleared, with room for n
// points.
void begin(Stroke& s, std::size_t n) {
  s.points.clear();
  s.trimmed = false;
  s.preordered = false;
  s.points.reserve(n);
}

// Per-point clamp01 value, or the fallback.
float pp01(const std::optional<RcVec>& list, std::size_t i, float fallback) {
  if (auto v = per_point(list, i)) return clamp01(*v);
  return fallback;
}

std::uint32_t limited_count(std::uint8_t v, std::uint32_t lo, std::uint32_t hi) {
  return std::clamp<std::uint32_t>(v, lo, hi);
}

}  // namespace

void circle(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::size_t n = std::max<std::uint64_t>(count, 3);
  const float rx = clamp01(s.scale_x);
  const float ry = clamp01(s.scale_y);
  begin(out, n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const float theta = frac(i, n) * kTwoPi;
    const float rxi = pp01(m.scale_x, i, rx);
    const float ryi = pp01(m.scale_y, i, ry);
    out.points.push_back(white(rxi * std::cos(theta), ryi * std::sin(theta)));
  }
  close(out);
}

namespace {

// Sharp rectangle: points shared out among the edges by edge length.
void square_sharp(std::size_t n, float hw, float hh, std::vector<PathPoint>& pts) {
  const float p = 2.0f * (hw + hh);
  const float eh = static_cast<float>(n) * hw / p;
  const float ev = static_cast<float>(n) * hh / p;
  std::array<std::uint64_t, 4> counts;  // top, right, bottom, left
  counts[0] = counts[2] = std::max<std::uint64_t>(count_from(eh), 1);
  counts[1] = counts[3] = std::max<std::uint64_t>(count_from(ev), 1);
  const float rh = eh - static_cast<float>(counts[0]);
  const float rv = ev - static_cast<float>(counts[1]);
  std::array<float, 4> rem = {rh, rv, rh, rv};
  std::array<int, 4> order = {0, 1, 2, 3};
  // Edges by falling remainder, ties in edge order (an insertion sort: the
  // library's stable sort may take a scratch buffer from the heap).
  for (std::size_t i = 1; i < order.size(); ++i) {
    const int edge = order[i];
    std::size_t j = i;
    for (; j > 0 && rem[edge] > rem[order[j - 1]]; --j) order[j] = order[j - 1];
    order[j] = edge;
  }
  const std::uint64_t total = 2 * (counts[0] + counts[1]);
  if (total < n) {
    const std::uint64_t extra = std::min<std::uint64_t>(n - total, 4);
    for (std::uint64_t k = 0; k < extra; ++k) ++counts[order[k]];
  }
  pts.reserve(counts[0] + counts[1] + counts[2] + counts[3] + 1);
  for (std::uint64_t j = 0; j < counts[0]; ++j)
    pts.push_back(white(-hw + frac(j, counts[0]) * (2.0f * hw), -hh));
  for (std::uint64_t j = 0; j < counts[1]; ++j)
    pts.push_back(white(hw, -hh + frac(j, counts[1]) * (2.0f * hh)));
  for (std::uint64_t j = 0; j < counts[2]; ++j)
    pts.push_back(white(hw - frac(j, counts[2]) * (2.0f * hw), hh));
  for (std::uint64_t j = 0; j < counts[3]; ++j)
    pts.push_back(white(-hw, hh - frac(j, counts[3]) * (2.0f * hh)));
}

// Rounded rectangle: sampled evenly by length over eight pieces.
void square_rounded(std::size_t n, float hw, float hh, float cr, std::vector<PathPoint>& pts) {
  const float small = std::min(hw, hh);
  const float rc = std::min({hw, hh, 2.0f * cr * small});
  const float cx = hw - rc;
  const float cy = hh - rc;
  const float lh = 2.0f * std::max(cx, 0.0f);
  const float lv = 2.0f * std::max(cy, 0.0f);
  const float a = rc * kHalfPi;
  const std::array<float, 8> len = {lh, a, lv, a, lh, a, lv, a};
  std::array<float, 8> end{};
  float total = 0.0f;
  for (int k = 0; k < 8; ++k) {
    total += len[k];
    end[k] = total;
  }
  pts.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const float s = frac(i, n) * total;
    int piece = 7;
    for (int k = 0; k < 8; ++k) {
      if (end[k] > s) {
        piece = k;
        break;
      }
    }
    const float start = piece == 0 ? 0.0f : end[piece - 1];
    const float t = len[piece] == 0.0f ? 0.0f : clamp01((s - start) / len[piece]);
    const float phi = t * kHalfPi;
    float x = 0.0f, y = 0.0f;
    switch (piece) {
      case 0:
        x = -cx + t * lh;
        y = -hh;
        break;
      case 1:
        x = cx + rc * std::cos(phi - kHalfPi);
        y = -cy + rc * std::sin(phi - kHalfPi);
        break;
      case 2:
        x = hw;
        y = -cy + t * lv;
        break;
      case 3:
        x = cx + rc * std::cos(phi);
        y = cy + rc * std::sin(phi);
        break;
      case 4:
        x = cx - t * lh;
        y = hh;
        break;
      case 5:
        x = -cx + rc * std::cos(phi + kHalfPi);
        y = cy + rc * std::sin(phi + kHalfPi);
        break;
      case 6:
        x = -hw;
        y = cy - t * lv;
        break;
      default:
        x = -cx + rc * std::cos(phi + kPi);
        y = -cy + rc * std::sin(phi + kPi);
        break;
    }
    pts.push_back(white(x, y));
  }
}

}  // namespace

void square(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::size_t n = std::max<std::uint64_t>(count, 4);
  const float hw = clamp01(s.scale_x);
  const float hh = clamp01(s.scale_y);
  // A NaN radius draws sharp corners rather than an outline of NaN points.
  const float cr = limit(s.square_corner_radius, 0.0f, 0.5f);
  begin(out, 0);
  if (cr < 0.001f)
    square_sharp(n, hw, hh, out.points);
  else
    square_rounded(n, hw, hh, cr, out.points);
  if (m.scale_x || m.scale_y) {
    for (std::size_t i = 0; i < out.points.size(); ++i) {
      PathPoint& p = out.points[i];
      if (auto v = per_point(m.scale_x, i); v && hw > 0.0f) p.x *= clamp01(*v) / hw;
      if (auto v = per_point(m.scale_y, i); v && hh > 0.0f) p.y *= clamp01(*v) / hh;
    }
  }
  close(out);
}

void polygon(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::uint32_t k = limited_count(s.polygon_sides, 3, 12);
  const std::size_t n = std::max<std::uint64_t>(count, k);
  const float r = clamp01(s.size);
  std::array<float, 12> cx{}, cy{};
  for (std::uint32_t j = 0; j < k; ++j) {
    const float theta = frac(j, k) * kTwoPi - kHalfPi;
    cx[j] = std::cos(theta);
    cy[j] = std::sin(theta);
  }
  const std::size_t q = n / k;
  const std::size_t rem = n % k;
  begin(out, n + 1);
  std::size_t i = 0;
  for (std::uint32_t j = 0; j < k; ++j) {
    const std::size_t c = q + (j < rem ? 1 : 0);
    const std::uint32_t next = (j + 1) % k;
    for (std::size_t p = 0; p < c; ++p, ++i) {
      const float t = frac(p, c);
      const float ri = pp01(m.size, i, r);
      const float x = ((1.0f - t) * cx[j] + t * cx[next]) * ri;
      const float y = ((1.0f - t) * cy[j] + t * cy[next]) * ri;
      out.points.push_back(white(x, y));
    }
  }
  close(out);
}

void star(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::uint32_t p = limited_count(s.star_points, 3, 12);
  const std::uint32_t corners = 2 * p;
  const std::size_t n = std::max<std::uint64_t>(count, corners);
  const float r = clamp01(s.size);
  const float d = clamp01(s.star_depth);
  const float rho = 1.0f - 0.8f * d;
  const float rho_floor = std::max(rho, 0.01f);
  std::array<float, 24> vx{}, vy{}, side{};
  for (std::uint32_t j = 0; j < corners; ++j) {
    const float theta = frac(j, corners) * kTwoPi - kHalfPi;
    const float rj = (j % 2 == 0) ? 1.0f : rho;
    vx[j] = rj * std::cos(theta);
    vy[j] = rj * std::sin(theta);
  }
  float total = 0.0f;
  for (std::uint32_t j = 0; j < corners; ++j) {
    const std::uint32_t next = (j + 1) % corners;
    side[j] = std::hypot(vx[next] - vx[j], vy[next] - vy[j]);
    total += side[j];
  }
  begin(out, n + 1);
  // Sides are walked forward only: the targets grow with i.
  std::uint32_t j = 0;
  float before = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const float target = frac(i, n) * total;
    while (j < corners && before + side[j] < target) {
      before += side[j];
      ++j;
    }
    std::uint32_t sj = j;
    float t = 0.0f;
    float bx = vx[0], by = vy[0];
    if (j < corners) {
      t = side[j] > 1e-10f ? (target - before) / side[j] : 0.0f;
      const std::uint32_t next = (j + 1) % corners;
      bx = (1.0f - t) * vx[j] + t * vx[next];
      by = (1.0f - t) * vy[j] + t * vy[next];
    } else {
      sj = 0;
    }
    const float di = pp01(m.star_depth, i, d);
    const float ratio = (1.0f - 0.8f * di) / rho_floor;
    const float f = (sj % 2 == 1) ? ratio * (1.0f - t) + t : (1.0f - t) + ratio * t;
    const float ri = pp01(m.size, i, r);
    out.points.push_back(white(f * ri * bx, f * ri * by));
  }
  close(out);
}

namespace {

// Triangle wave in step with sin(2*pi*theta): 0 at 0, 1 at 0.25, -1 at 0.75.
float tri(float theta) {
  float r = std::fmod(theta + 0.75f, 1.0f);
  if (r < 0.0f) r += 1.0f;
  return 4.0f * std::fabs(r - 0.5f) - 1.0f;
}

float wave_form(float theta, float shape) {
  return shape * tri(theta) + (1.0f - shape) * std::sin(kTwoPi * theta);
}

}  // namespace

void wave(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::size_t n = std::max<std::uint64_t>(count, 2);
  const float sx = clamp01(s.scale_x);
  const float sy = clamp01(s.scale_y);
  const float c = limit(s.wave_cycles, 0.0f, std::numeric_limits<float>::infinity());
  const float shape = clamp01(s.wave_shape);
  const float phase = finite_or_zero(s.phase_offset);
  const float last = static_cast<float>(n - 1);

  begin(out, n);
  auto emit = [&](std::size_t o, float t, float co) {
    const float sxo = pp01(m.scale_x, o, sx);
    const float syo = pp01(m.scale_y, o, sy);
    const float so = pp01(m.wave_shape, o, shape);
    float po = phase;
    if (auto v = per_point(m.phase_offset, o)) po = finite_or_zero(*v);
    out.points.push_back(white((2.0f * t - 1.0f) * sxo, syo * wave_form(co * t + po, so)));
  };

  if (m.wave_cycles) {
    for (std::size_t o = 0; o < n; ++o) {
      float co = c;
      if (auto v = per_point(m.wave_cycles, o)) co = limit(*v, 0.0f, std::numeric_limits<float>::infinity());
      emit(o, static_cast<float>(o) / last, co);
    }
    return;
  }

  // Spread the points evenly along the curve's length.
  const std::size_t pieces = std::max<std::size_t>(10 * n, 100);
  std::vector<float>& lengths = length_table(pieces + 1);
  auto curve = [&](float t, float& x, float& y) {
    x = (2.0f * t - 1.0f) * sx;
    y = sy * wave_form(c * t + phase, shape);
  };
  fill_length_table(lengths, pieces, curve);
  const float full = lengths[pieces];
  std::size_t k = 1;
  for (std::size_t o = 0; o < n; ++o) {
    const float target = (static_cast<float>(o) / last) * full;
    while (k <= pieces && lengths[k] < target) ++k;
    float t = 1.0f;
    if (k <= pieces) {
      const float diff = lengths[k] - lengths[k - 1];
      const float f = std::fabs(diff) < 1e-10f ? 0.0f : (target - lengths[k - 1]) / diff;
      t = (static_cast<float>(k - 1) + f) / static_cast<float>(pieces);
    }
    emit(o, t, c);
  }
}

void rose(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const float a = static_cast<float>(limited_count(s.rose_n, 1, 12));
  const float b = static_cast<float>(limited_count(s.rose_d, 1, 8));
  const float k = a / b;
  const bool odd = (static_cast<std::uint32_t>(s.rose_n) * s.rose_d) % 2 == 1;
  const float sweep = odd ? kPi * b : kTwoPi * b;
  const std::size_t n = std::max<std::uint64_t>(count, 3);
  const float r = clamp01(s.size);
  begin(out, n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const float theta = frac(i, n) * sweep;
    const float ri = std::cos(k * theta) * pp01(m.size, i, r);
    out.points.push_back(white(ri * std::cos(theta), ri * std::sin(theta)));
  }
  close(out);
}

void spiral(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const float r = clamp01(s.size);
  const float turns = limit(s.spiral_turns, 0.0f, 64.0f);
  const float e = limit(s.spiral_exponent, 0.25f, 2.0f);
  const std::size_t n =
      std::max<std::uint64_t>(std::max<std::uint64_t>(count, count_from(20.0f * turns)), 10);
  begin(out, n);
  if (r < 1e-10f || kTwoPi * turns < 1e-10f) {
    out.points.assign(n, white(0.0f, 0.0f));
    return;
  }
  const std::size_t pieces = 20 * n;
  std::vector<float>& lengths = length_table(pieces + 1);
  auto curve = [&](float u, float& x, float& y) {
    const float rad = r * std::pow(u, e);
    x = rad * std::cos(kTwoPi * turns * u);
    y = rad * std::sin(kTwoPi * turns * u);
  };
  fill_length_table(lengths, pieces, curve);
  const float full = lengths[pieces];
  std::size_t piece = 0;  // U: the piece from index U to U + 1
  for (std::size_t v = 0; v < n; ++v) {
    const float target = static_cast<float>(v) * full / static_cast<float>(n);
    while (piece + 1 < pieces && lengths[piece + 1] < target) ++piece;
    const float diff = lengths[piece + 1] - lengths[piece];
    const float f = diff < 1e-10f ? 0.0f : (target - lengths[piece]) / diff;
    const float u = (static_cast<float>(piece) + f) / static_cast<float>(pieces);
    const float rv = pp01(m.size, v, r);
    float tv = turns;
    if (auto x = per_point(m.spiral_turns, v)) tv = limit(*x, 0.0f, 64.0f);
    float ev = e;
    if (auto x = per_point(m.spiral_exponent, v)) ev = limit(*x, 0.25f, 2.0f);
    const float rad = rv * std::pow(u, ev);
    out.points.push_back(white(rad * std::cos(kTwoPi * tv * u), rad * std::sin(kTwoPi * tv * u)));
  }
}

void spirograph(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::uint32_t ring = limited_count(s.rose_n, 2, 12);
  const std::uint32_t wheel = std::min(ring - 1, limited_count(s.rose_d, 1, 8));
  const std::uint32_t laps = wheel / std::gcd(ring, wheel);
  const std::size_t n = std::max<std::uint64_t>(count, 96ull * laps);
  const float rb_ring = static_cast<float>(ring);
  const float rb = static_cast<float>(wheel);
  const float h = clamp01(s.star_depth) * rb;
  const float diff = rb_ring - rb;
  const float norm = std::max(h + diff, 1e-6f);
  const float sweep = static_cast<float>(laps) * kTwoPi;
  const float ratio = diff / rb;
  const float size = clamp01(s.size);
  begin(out, n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const float theta = frac(i, n) * sweep;
    const float x = diff * std::cos(theta) + h * std::cos(ratio * theta);
    const float y = diff * std::sin(theta) - h * std::sin(ratio * theta);
    const float si = pp01(m.size, i, size);
    out.points.push_back(white(x * si / norm, y * si / norm));
  }
  close(out);
}

void rosette(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::uint32_t a = limited_count(s.rose_n, 1, 12);
  const std::uint32_t b = limited_count(s.rose_d, 1, 8);
  const float notch = 0.35f * clamp01(s.star_depth);
  const std::size_t n = std::max<std::uint64_t>(count, 24ull * (a + b));
  const float fa = static_cast<float>(a);
  const float fb = static_cast<float>(b);
  const float size = clamp01(s.size);
  begin(out, n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const float theta = frac(i, n) * kTwoPi;
    const float si = pp01(m.size, i, size);
    const float r = (0.62f + 0.38f * std::cos(fa * theta)) * si *
                    (notch * std::fabs(std::cos(fb * theta)) + (1.0f - notch));
    out.points.push_back(white(r * std::cos(theta), r * std::sin(theta)));
  }
  close(out);
}

void waveform_tunnel(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m,
                     Stroke& out) {
  const float r = clamp01(s.size);
  const float turns = limit(s.spiral_turns, 1.0f, 64.0f);
  const float e = limit(s.spiral_exponent, 0.25f, 2.0f);
  const float ripple = ((e - 0.25f) / 1.75f) * 0.24f;
  const std::size_t n = std::max<std::uint64_t>(count, count_from(std::ceil(40.0f * turns)));
  constexpr float kFourPi = 2.0f * kTwoPi;
  begin(out, n);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    const float ri = pp01(m.size, i, r);
    float ti = turns;
    if (auto v = per_point(m.spiral_turns, i)) ti = limit(*v, 1.0f, 64.0f);
    const float theta = kTwoPi * ti * t;
    const float rho = 0.12f + 0.88f * t;
    const float w = t * ripple * ri * std::sin(kFourPi * t);
    out.points.push_back(white(std::cos(theta) * (rho * ri + w), std::sin(theta) * (rho * ri - w)));
  }
}

void line(const ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m, Stroke& out) {
  const std::size_t n = std::max<std::uint64_t>(count, 2);
  const float len = limit(s.size, 0.01f, 1.0f);
  float offset = -0.5f;
  if (s.line_pivot == clip::LinePivot::Base) offset = 0.0f;
  if (s.line_pivot == clip::LinePivot::Tip) offset = -1.0f;
  const float phi = finite_or_zero(s.angle) * (-0.017453292f);
  const float dx = std::cos(phi);
  const float dy = std::sin(phi);
  const float last = static_cast<float>(n - 1);
  begin(out, n);
  out.trimmed = true;
  for (std::size_t i = 0; i < n; ++i) {
    float li = len;
    if (auto v = per_point(m.size, i)) li = limit(*v, 0.01f, 1.0f);
    const float along = 2.0f * li * (static_cast<float>(i) / last + offset);
    out.points.push_back(white(along * dx, along * dy));
  }
}

}  // namespace quorvexia::engine::graph::shape_generators
