// Parameter records of the kinds that change a frame: Trim Path, Camera
// Projection, Dotter, Duplicator, Colorize, Brightness.
#pragma once

#include "engine/clip/clip_enums.hpp"
#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

QV_UNIT_KIND(TrimPath);
QV_UNIT_KIND(CameraProjection);

struct Dotter {
  static constexpr std::string_view kName = "Dotter";
  static const KindInfo kInfo;
  bool corner_mode = false;
  ColorTriple default_color = kWhite;
  friend bool operator==(const Dotter&, const Dotter&) = default;
};

struct Duplicator {
  static constexpr std::string_view kName = "Duplicator";
  static const KindInfo kInfo;
  clip::MirrorMode mirror_mode = clip::MirrorMode::Off;
  friend bool operator==(const Duplicator&, const Duplicator&) = default;
};

struct Colorize {
  static constexpr std::string_view kName = "Colorize";
  static const KindInfo kInfo;
  ColorTriple default_color = kWhite;
  friend bool operator==(const Colorize&, const Colorize&) = default;
};

QV_UNIT_KIND(Brightness);

}  // namespace quorvexia::engine::graph::kinds
