// The show of the show-tick benchmark, shared with the tests that pin its
// frames and its steady allocations: `clips` playing clips, each on its own
// output group, and `lasers` lasers where laser n shows the clip of group
// n mod clips, so every clip plays and groups beyond the lasers play without
// showing. The first `dependent` clips add the mixed graph whose camera pans
// by laser index to a lissajous layer; the others are the lissajous alone.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/mixed_graph.hpp"
#include "engine/clip/lissajous.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/layer_content.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::bench {

inline engine::clip::Clip playing_clip(std::uint64_t id, bool laser_dependent) {
  namespace clip = engine::clip;
  clip::Clip c = std::move(*clip::Clip::make_default());
  c.id = id;
  c.row = id / 8;
  c.column = id % 8;
  std::vector<clip::Layer> layers;
  clip::Layer lissajous;
  lissajous.id = 1;
  clip::SimpleLayerCommon common;
  common.source = clip::SourceConfig(clip::LissajousSettings{});
  lissajous.content = clip::LayerContent(std::move(common));
  layers.push_back(std::move(lissajous));
  if (laser_dependent) {
    clip::Layer graph;
    graph.id = 2;
    graph.content =
        clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, mixed_graph(LaserPart::Half)});
    layers.push_back(std::move(graph));
  }
  c.layers = clip::LayerList(std::move(layers));
  return c;
}

// The configuration; each laser's DAC is "bench:<laser id>".
inline runtime::PipelineConfig show_config(std::uint32_t clips, std::uint32_t lasers,
                                           std::uint32_t dependent) {
  runtime::PipelineConfig config;
  for (std::uint32_t i = 0; i < clips; ++i) config.clips.push_back(playing_clip(i + 1, i < dependent));
  for (std::uint32_t g = 1; g <= clips; ++g) {
    runtime::output_group::OutputGroup group;
    group.id = g;
    group.name = "Group " + std::to_string(g);
    config.output_groups.push_back(std::move(group));
  }
  for (std::uint32_t l = 1; l <= lasers; ++l) {
    engine::laser::Laser laser;
    laser.id = l;
    laser.name = "Laser " + std::to_string(l);
    laser.dac = "bench:" + std::to_string(l);
    config.lasers.push_back(std::move(laser));
    config.output_groups[(l - 1) % clips].laser_ids.push_back(l);
  }
  return config;
}

// Every group plays its own clip.
inline void play_every_group(runtime::Pipeline& p, std::uint32_t clips) {
  for (std::uint32_t g = 1; g <= clips; ++g) p.output_groups->set_group_clip_with_timeline_opacity(g, g, 1.0f);
}

}  // namespace quorvexia::bench
