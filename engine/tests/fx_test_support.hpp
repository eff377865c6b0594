// An effect shared by the effect tests: FxInput (0) -> Colorize (1) ->
// Output (2), with a Phasor (3) that can drive the colorize's mix, and one
// control of each kind.
#pragma once

#include <utility>

#include "engine/fx/effect.hpp"
#include "graph_model_test_support.hpp"

namespace quorvexia::engine::fx::test {

inline graph::NodeGraph tint_graph(bool phasor_drives_mix) {
  using graph::test::node;
  using graph::test::wired;
  graph::NodeList nodes;
  nodes.push_back(node(graph::kinds::FxInput{}, 0));
  graph::NodeSpec colorize = wired(node(graph::kinds::Colorize{}, 1), "frame", 0, "frame");
  if (phasor_drives_mix) graph::test::wire(colorize, "mix", 3, "out");
  nodes.push_back(std::move(colorize));
  nodes.push_back(wired(node(graph::kinds::Output{}, 2), "frame", 1, "frame"));
  graph::NodeSpec phasor = node(graph::kinds::Phasor{}, 3);
  phasor.inputs["speed_hz"].default_value = 1.0f;
  nodes.push_back(std::move(phasor));
  return graph::NodeGraph(std::move(nodes), 2);
}

inline EffectInstance tint_effect(bool phasor_drives_mix = false) {
  EffectInstance e;
  e.id = "fx-1";
  e.source_preset = "builtin-fx-colorize";
  e.name = "Tint";
  e.set_graph(tint_graph(phasor_drives_mix));
  e.controls = {EffectControl::new_scalar("mix", "Mix", 1, "mix", 0.0f, 1.0f, 1.0f),
                EffectControl::new_color("tint", "Tint", 1, "color", {1.0f, 1.0f, 1.0f}),
                EffectControl::new_switch("keep", "Keep Brightness", 1, "preserve_brightness", true),
                EffectControl::new_sync_rate("rate", "Rate", 3, clip::SyncRate::Bpm2x),
                EffectControl::new_scalar("speed", "Speed", 3, "speed_hz", 1.0f, 0.0f, 0.5f)};
  return e;
}

}  // namespace quorvexia::engine::fx::test
