// Parameter records of the kinds that build or split several channels:
// Color, To Channels (RGB), From Polar, To Polar.
#pragma once

#include "engine/graph/kinds/kind_record.hpp"
#include "engine/graph/port_type.hpp"

namespace quorvexia::engine::graph::kinds {

struct Color {
  static constexpr std::string_view kName = "Color";
  static const KindInfo kInfo;
  ColorSpace space = ColorSpace::Hsl;
  friend bool operator==(const Color&, const Color&) = default;
};

QV_UNIT_KIND(ToChannelsRgb);
QV_UNIT_KIND(FromPolar);
QV_UNIT_KIND(ToPolar);

}  // namespace quorvexia::engine::graph::kinds
