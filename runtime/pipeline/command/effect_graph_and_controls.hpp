// An effect's node graph with its published controls, set together by the
// FX editor so the controls always fit the graph they name.
#pragma once

#include <vector>

#include "engine/fx/effect.hpp"

namespace quorvexia::runtime {

struct EffectGraphAndControls {
  engine::graph::NodeGraph graph;
  std::vector<engine::fx::EffectControl> controls;
};

}  // namespace quorvexia::runtime
