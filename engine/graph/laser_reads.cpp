#include "engine/graph/laser_reads.hpp"

namespace quorvexia::engine::graph {

bool kind_reads_laser(const NodeKind& kind, bool phasor_spread_set) {
  if (kind.is<kinds::LaserIndex>() || kind.is<kinds::LaserChase>()) return true;
  if (const auto* random = kind.get_if<kinds::Random>()) return !random->params.sync_across_lasers;
  if (const auto* noise = kind.get_if<kinds::Noise>()) return !noise->sync_across_lasers;
  if (kind.is<kinds::Phasor>()) return phasor_spread_set;
  return false;
}

bool kind_keeps_state_per_laser(const NodeKind& kind) {
  if (kind.is<kinds::Random>() || kind.is<kinds::Counter>()) return true;
  if (const auto* frame_switch = kind.get_if<kinds::FrameSwitch>())
    return frame_switch->mode != BlendMode::Cut;
  return false;
}

}  // namespace quorvexia::engine::graph
