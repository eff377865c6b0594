// Parameter records of the flat shapes and the parametric curve.
#pragma once

#include <cstdint>

#include "engine/clip/shape_settings.hpp"
#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

struct ParametricCurve {
  static constexpr std::string_view kName = "ParametricCurve";
  static const KindInfo kInfo;
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  ColorTriple default_color = kWhite;
  friend bool operator==(const ParametricCurve&, const ParametricCurve&) = default;
};

QV_RESOLUTION_KIND(Circle);
QV_RESOLUTION_KIND(Square);
QV_RESOLUTION_KIND(Polygon);
QV_RESOLUTION_KIND(Star);
QV_RESOLUTION_KIND(Wave);
QV_RESOLUTION_KIND(Rose);
QV_RESOLUTION_KIND(Spiral);

struct Spirograph {
  static constexpr std::string_view kName = "Spirograph";
  static const KindInfo kInfo;
  std::uint8_t rose_n = 5;
  std::uint8_t rose_d = 1;
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  friend bool operator==(const Spirograph&, const Spirograph&) = default;
};

struct Rosette {
  static constexpr std::string_view kName = "Rosette";
  static const KindInfo kInfo;
  std::uint8_t rose_n = 5;
  std::uint8_t rose_d = 1;
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  friend bool operator==(const Rosette&, const Rosette&) = default;
};

QV_RESOLUTION_KIND(WaveformTunnel);

struct Line {
  static constexpr std::string_view kName = "Line";
  static const KindInfo kInfo;
  clip::LinePivot pivot = clip::LinePivot::Center;
  clip::ResolutionSetting resolution = clip::ResolutionSetting::High;
  friend bool operator==(const Line&, const Line&) = default;
};

QV_RESOLUTION_KIND(SpectrumBars);

}  // namespace quorvexia::engine::graph::kinds
