// The read-only view of one simple layer's settings that its preset graph is
// built and refreshed from, the building of a layer's preset, the hand-over
// of a layer's own drawing or text to the preset's source node when the
// layer becomes a node-graph layer, and the macro owner of a parameter
// owner.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/clip/simple_layer.hpp"
#include "engine/graph/presets/preset_graph.hpp"

namespace quorvexia::engine::graph {

// The values the clip's macros currently drive.
using MacroValueMap = std::unordered_map<clip::MacroTarget, float>;

// Borrows everything it holds: made for one call and dropped after it.
struct SimpleLayerView {
  const clip::SimpleLayerCommon& common;
  const clip::Dotter& dotter;
  const clip::Duplicator& duplicator;
  const clip::OutputTransform& output;
  const clip::Camera& camera;
  // At most one of the four, by input mode; none for File, Ndi and
  // LaserReceiver.
  const clip::LissajousSettings* lissajous = nullptr;
  const clip::ShapeSettings* shape = nullptr;
  const clip::TextSettings* text = nullptr;
  const clip::DrawSettings* draw = nullptr;
  const clip::ClipModulationState& modulation;
  const MacroValueMap& macro_values;
  float color_fade_ends = 0.0f;
  clip::InputMode input_mode = clip::InputMode::Shape;
  bool color_override = false;

  static SimpleLayerView of(const clip::SimpleLayerCommon& common,
                            const clip::ClipModulationState& modulation, const MacroValueMap& macro_values);

  // Whether the frame modes get a colour block: always for shapes and
  // text, else as the colour override says.
  bool apply_color() const;

  // The layer's preset, its defaults as the builder set them.
  PresetGraph build_preset(std::uint64_t layer_id) const;
};

// Stores the drawing's objects as a new document of the preset's Draw source
// node; nothing when the source node is not a Draw node.
void move_draw_document_into_preset(PresetGraph& preset, const clip::DrawSettings& draw);
// Stores a copy of the text settings in the preset's Text source node;
// nothing when the source node is not a Text node.
void move_text_settings_into_preset(PresetGraph& preset, const clip::TextSettings& text);

// The owner a macro names for a parameter owner: a phasor maps to its axis,
// dotter or shape; a modulator by kind and position to that modulator's id.
// None for the dot colour and for a modulator the clip does not have.
std::optional<clip::MacroOwner> macro_owner_from(const clip::ParameterOwner& owner,
                                                 const clip::ClipModulationState& modulation);

}  // namespace quorvexia::engine::graph
