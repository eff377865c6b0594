// Parameter records of the kinds that reshape a value: Map Range and Remap.
#pragma once

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/graph/kinds/kind_record.hpp"
#include "engine/graph/node_enums.hpp"

namespace quorvexia::engine::graph::kinds {

struct MapRange {
  static constexpr std::string_view kName = "MapRange";
  static const KindInfo kInfo;
  MapRangeLimit limit = MapRangeLimit::Off;
  friend bool operator==(const MapRange&, const MapRange&) = default;
};

struct Remap {
  static constexpr std::string_view kName = "Remap";
  static const KindInfo kInfo;
  clip::RemapCurve curve;  // the identity curve
  bool bipolar = false;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Remap&, const Remap&) = default;
};

}  // namespace quorvexia::engine::graph::kinds
