// The points the sound-card outputs resample: StreamPoint (position, colour
// and intensity of a multi-channel laser output, kept in range) and XyPoint
// (the bare position of an oscilloscope trace, allowed to overshoot).
#pragma once

#include <algorithm>

#include "dac/resample/point_resampler.hpp"

namespace quorvexia::dac {

struct StreamPoint {
  float x = 0, y = 0;                        // -1..1
  float r = 0, g = 0, b = 0, intensity = 0;  // 0..1

  static StreamPoint catmull(const StreamPoint& p0, const StreamPoint& p1, const StreamPoint& p2,
                             const StreamPoint& p3, float t) {
    auto field = [&](float StreamPoint::*f, float lo, float hi) {
      return std::clamp(catmull_rom(p0.*f, p1.*f, p2.*f, p3.*f, t), lo, hi);
    };
    return {field(&StreamPoint::x, -1, 1), field(&StreamPoint::y, -1, 1),
            field(&StreamPoint::r, 0, 1),  field(&StreamPoint::g, 0, 1),
            field(&StreamPoint::b, 0, 1),  field(&StreamPoint::intensity, 0, 1)};
  }

  friend bool operator==(const StreamPoint&, const StreamPoint&) = default;
};

struct XyPoint {
  float x = 0, y = 0;

  static XyPoint catmull(const XyPoint& p0, const XyPoint& p1, const XyPoint& p2, const XyPoint& p3,
                         float t) {
    return {catmull_rom(p0.x, p1.x, p2.x, p3.x, t), catmull_rom(p0.y, p1.y, p2.y, p3.y, t)};
  }

  friend bool operator==(const XyPoint&, const XyPoint&) = default;
};

}  // namespace quorvexia::dac
