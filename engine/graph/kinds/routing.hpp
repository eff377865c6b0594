// Parameter records of the kinds that route frames: Laser Chase, Merge,
// Frame Switch and Output.
#pragma once

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/graph/kinds/kind_record.hpp"
#include "engine/graph/node_enums.hpp"

namespace quorvexia::engine::graph::kinds {

struct LaserChase {
  static constexpr std::string_view kName = "LaserChase";
  static const KindInfo kInfo;
  ChaseDirection direction = ChaseDirection::Forward;
  bool bpm_sync = false;
  clip::SyncRate bpm_sync_rate = clip::SyncRate::Bpm;
  friend bool operator==(const LaserChase&, const LaserChase&) = default;
};

QV_UNIT_KIND(Merge);

struct FrameSwitch {
  static constexpr std::string_view kName = "FrameSwitch";
  static const KindInfo kInfo;
  BlendMode mode = BlendMode::Cut;
  friend bool operator==(const FrameSwitch&, const FrameSwitch&) = default;
};

QV_UNIT_KIND(Output);

}  // namespace quorvexia::engine::graph::kinds
