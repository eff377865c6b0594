// Migration steps that rewrite the node graphs inside a project document:
// node kinds whose names or forms changed, parameters moved into input
// defaults, positional inputs turned into keyed inputs with connections by
// stable id, and audio-input frequencies copied into input defaults.
#pragma once

#include "engine/json/value.hpp"

namespace quorvexia::engine::project::migrations {

// Kinds of older forms in one graph ({"nodes": [...]}) in their current form:
// "FrameBuilder" as {"ParametricCurve": {}}, parameterless names as objects,
// "point_count" dropped. Applying it twice changes nothing more.
void canonicalize_legacy_node_kinds_in_graph(json::Value& graph);
// The above on every layer graph of every clip, then every effect graph of
// every output group.
void for_each_project_graph_mut(json::Value& doc);

// Step 2 -> 3: shape parameters of Square, Polygon, Star and Rose nodes
// become input defaults.
void migrate_2_to_3(json::Value& doc);
// Step 4 -> 5: keyed inputs, connections and the output node by stable id,
// macro targets and group-effect controls by input key.
void migrate_4_to_5(json::Value& doc);
// Step 10 -> 11: AudioInput frequency parameters copied into input defaults.
void migrate_10_to_11(json::Value& doc);

}  // namespace quorvexia::engine::project::migrations
