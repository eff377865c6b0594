// Small clips for the parameter, edit and macro tests: layers of a chosen
// source with fixed ids, node-graph and mask layers, and modulator lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/clip/model/clip.hpp"

namespace clip_edit_fixtures {

namespace clip = quorvexia::engine::clip;

inline clip::Layer simple_layer(std::uint64_t id, clip::InputMode mode) {
  clip::Layer layer;
  layer.id = id;
  layer.name = "L" + std::to_string(id);
  clip::SimpleLayerCommon common;
  common.set_input_mode(mode);
  layer.content = clip::LayerContent(std::move(common));
  return layer;
}

inline clip::Layer graph_layer(std::uint64_t id, quorvexia::engine::graph::NodeGraph graph =
                                                     quorvexia::engine::graph::NodeGraph::default_graph()) {
  clip::Layer layer;
  layer.id = id;
  layer.content = clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, std::move(graph)});
  return layer;
}

inline clip::Layer mask_layer(std::uint64_t id, clip::MaskShape shape) {
  clip::Layer layer;
  layer.id = id;
  clip::MaskLayer mask;
  mask.mask_shape = shape;
  layer.content = clip::LayerContent(std::move(mask));
  return layer;
}

inline clip::Clip clip_of(std::vector<clip::Layer> layers) {
  clip::Clip c;
  c.id = 1000;
  c.layers = clip::LayerList(std::move(layers));
  return c;
}

// Modulators with ids 0, 1, ... of the given kinds, in order.
inline void add_modulators(clip::Clip& c, std::initializer_list<clip::ModulatorType> kinds) {
  for (clip::ModulatorType k : kinds) (void)c.modulation.try_add_modulator(k);
}

inline const clip::SimpleLayerCommon& common_of(const clip::Clip& c, std::size_t i) {
  return c.layers[i].content.common();
}

}  // namespace clip_edit_fixtures
