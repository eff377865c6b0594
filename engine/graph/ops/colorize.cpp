#include "engine/graph/ops/colorize.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

float quantise_target(float c) {
  c = std::fmax(c, 0.0f);
  if (c > 1.0f) return 1.0f;
  return round_half_away(c * 255.0f) / 255.0f;
}

class Recolor {
 public:
  Recolor(const ColorArg& color, bool keep_brightness, bool keep_saturation, float mix)
      : color_(color), keep_brightness_(keep_brightness), keep_saturation_(keep_saturation), mix_(mix) {}

  // Consecutive points mostly share their target and their old colour; the
  // result for the very same bits is kept and handed out again.
  Rgb next(Rgb old) {
    const RgbF t = target(index_++);
    const std::array<std::uint32_t, 3> bits{std::bit_cast<std::uint32_t>(t.r),
                                            std::bit_cast<std::uint32_t>(t.g),
                                            std::bit_cast<std::uint32_t>(t.b)};
    if (last_valid_ && bits == last_target_bits_ && old.r == last_old_.r && old.g == last_old_.g &&
        old.b == last_old_.b) {
      return last_result_;
    }
    last_valid_ = true;
    last_target_bits_ = bits;
    last_old_ = old;
    last_result_ = apply(t, old);
    return last_result_;
  }

 private:
  RgbF target(std::size_t i) const {
    constexpr RgbF white{1.0f, 1.0f, 1.0f};
    if (const auto* u = std::get_if<ColorArg::Uniform>(&color_.value)) return i < u->count ? u->rgb : white;
    const auto& list = std::get<std::span<const RgbF>>(color_.value);
    return i < list.size() ? list[i] : white;
  }

  struct Hsv {
    float h = 0.0f, s = 0.0f, v = 0.0f;
  };

  static Hsv target_hsv(RgbF t) {
    const float r = quantise_target(t.r);
    const float g = quantise_target(t.g);
    const float b = quantise_target(t.b);
    const float vt = std::max({r, g, b});
    const float c = vt - std::min({r, g, b});
    float h = 0.0f;
    float st = 0.0f;
    if (!(c < kEps)) {
      if (std::fabs(vt - r) < kEps) {
        h = (g - b) / c;
        if (g < b) h += 6.0f;
      } else if (std::fabs(vt - g) < kEps) {
        h = (b - r) / c + 2.0f;
      } else {
        h = (r - g) / c + 4.0f;
      }
      h *= 60.0f;
      st = c / vt;
    }
    return Hsv{h, st, vt};
  }

  // Consecutive points mostly share their target: its conversion is kept.
  Hsv cached_hsv(RgbF t) {
    if (!cache_valid_ || !(t == cached_target_)) {
      cached_target_ = t;
      cached_hsv_ = target_hsv(t);
      cache_valid_ = true;
    }
    return cached_hsv_;
  }

  Rgb apply(RgbF t, Rgb old) {
    const Hsv target = cached_hsv(t);
    const float h = target.h;
    const float st = target.s;
    const float vt = target.v;
    const float orr = static_cast<float>(old.r) / 255.0f;
    const float og = static_cast<float>(old.g) / 255.0f;
    const float ob = static_cast<float>(old.b) / 255.0f;
    const float vp = std::max({orr, og, ob});
    const float cp = vp - std::min({orr, og, ob});
    const float sp = cp < kEps ? 0.0f : cp / vp;
    const float s = keep_saturation_ ? st * sp : st;
    const float v = keep_brightness_ ? vt * vp : vt;

    const float hh = h / 60.0f;
    const int i = saturating_cast<int>(std::floor(hh));
    const float fr = hh - static_cast<float>(i);
    int sector = i % 6;
    if (sector < 0) sector += 6;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * fr);
    const float tt = v * (1.0f - s * (1.0f - fr));
    float nr = 0.0f, ng = 0.0f, nb = 0.0f;
    switch (sector) {
      case 0:
        nr = v, ng = tt, nb = p;
        break;
      case 1:
        nr = q, ng = v, nb = p;
        break;
      case 2:
        nr = p, ng = v, nb = tt;
        break;
      case 3:
        nr = p, ng = q, nb = v;
        break;
      case 4:
        nr = tt, ng = p, nb = v;
        break;
      default:
        nr = v, ng = p, nb = q;
        break;
    }
    const Rgb fresh{color_channel_u8(nr * 255.0f), color_channel_u8(ng * 255.0f),
                    color_channel_u8(nb * 255.0f)};
    if (mix_ <= 0.0f) return old;
    if (mix_ >= 1.0f) return fresh;
    auto blend = [&](std::uint8_t o, std::uint8_t n) {
      const float fo = static_cast<float>(o);
      return color_channel_u8(fo + (static_cast<float>(n) - fo) * mix_);
    };
    return Rgb{blend(old.r, fresh.r), blend(old.g, fresh.g), blend(old.b, fresh.b)};
  }

  const ColorArg& color_;
  bool keep_brightness_;
  bool keep_saturation_;
  float mix_;
  std::size_t index_ = 0;
  bool cache_valid_ = false;
  RgbF cached_target_;
  Hsv cached_hsv_;
  bool last_valid_ = false;
  std::array<std::uint32_t, 3> last_target_bits_{};
  Rgb last_old_{};
  Rgb last_result_{};
};

template <class P>
void recolor_point(Recolor& recolor, P& p) {
  const Rgb c = recolor.next(Rgb{p.r, p.g, p.b});
  p.r = c.r;
  p.g = c.g;
  p.b = c.b;
}

std::uint8_t scale_truncated(std::uint8_t c, float k) {
  const float v = std::clamp(static_cast<float>(c) * k, 0.0f, 255.0f);
  return static_cast<std::uint8_t>(v);
}

void fade_stroke_ends(Stroke& s, float f, std::vector<float>& arc) {
  const std::size_t n = s.points.size();
  compute_arc_lengths_into(s.points, arc);
  const float len = arc.back();
  if (len <= kEps) return;
  const float hs = 0.5f * len / static_cast<float>(n - 1);
  const float ramp = 0.5f * f * len;
  for (std::size_t i = 0; i < n; ++i) {
    const float k =
        std::clamp(std::min((hs + arc[i]) / (hs + ramp), (len - arc[i] + hs) / (hs + ramp)), 0.0f, 1.0f);
    PathPoint& p = s.points[i];
    p.r = scale_truncated(p.r, k);
    p.g = scale_truncated(p.g, k);
    p.b = scale_truncated(p.b, k);
  }
}

}  // namespace

FrameGraph apply_colorize(FrameGraph frame, const ColorArg& color, bool preserve_brightness,
                          bool preserve_saturation, float fade_ends, float mix) {
  const float f = std::clamp(fade_ends, 0.0f, 1.0f);
  const float m = std::clamp(mix, 0.0f, 1.0f);
  Recolor recolor(color, preserve_brightness, preserve_saturation, m);
  // Arc-length table of the stroke being faded, kept per thread so a
  // steady frame recolours without allocating.
  thread_local std::vector<float> arc;
  for (FrameSegment& seg : frame) {
    if (auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
      for (AuthoredPoint& p : run->points) {
        if (!p.blanked) recolor_point(recolor, p);
      }
    } else if (auto* pt = std::get_if<FrameSegment::Point>(&seg.value)) {
      recolor_point(recolor, *pt);
    } else if (auto* s = std::get_if<Stroke>(&seg.value)) {
      for (PathPoint& p : s->points) recolor_point(recolor, p);
      if (f > 0.0f && s->points.size() >= 2 && !is_closed_path(*s)) fade_stroke_ends(*s, f, arc);
    }
  }
  return frame;
}

}  // namespace quorvexia::engine::graph
