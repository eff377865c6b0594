// The node catalogue: the ordered list of node kinds a user can add to a
// graph (the add-node menu, the control API's node catalogue), each with a
// one-line description and a constructor giving the kind with its starting
// parameters; both come from the kind's declaration (engine/graph/kinds/),
// the order is the menu's. The effect-input kind is not offered and has no
// entry.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph::catalog {

struct CatalogEntry {
  // A fresh kind with its starting parameters; texts, keyframes and drawings
  // are allocated anew on each call.
  NodeKind (*constructor)();
  std::string_view description;
};

inline constexpr std::size_t kEntryCount = 68;

// The catalogue in menu order: signal generators and live inputs, 2-D
// shapes, 3-D shapes, the parametric curve, media, text and drawing, frame
// effects, arithmetic, colour, output, note.
std::span<const CatalogEntry> entries();

// The description of the catalogue entry of the kind; empty for a kind
// without an entry (the effect input).
std::string_view description_of(const NodeKind& kind);

// The other settings of the kind under which its ports differ, each as a
// whole kind: a Color node in each other colour space, a Frame Switch in each
// other blend mode, in ascending order. Empty for every other kind.
std::vector<NodeKind> port_variants(const NodeKind& kind);

// One constructor per entry, in catalogue order.
NodeKind osc();
NodeKind phasor();
NodeKind bpm();
NodeKind noise();
NodeKind random();
NodeKind counter();
NodeKind envelope();
NodeKind sequencer();
NodeKind audio_input();
NodeKind dmx_input();
NodeKind osc_input();
NodeKind midi_input();
NodeKind laser_index();
NodeKind timecode();
NodeKind circle();
NodeKind square();
NodeKind polygon();
NodeKind star();
NodeKind wave();
NodeKind rose();
NodeKind spiral();
NodeKind spirograph();
NodeKind rosette();
NodeKind waveform_tunnel();
NodeKind line();
NodeKind spectrum_bars();
NodeKind cube();
NodeKind pyramid();
NodeKind octahedron();
NodeKind sphere();
NodeKind cylinder();
NodeKind parametric_curve();
NodeKind file();
NodeKind ndi();
NodeKind text();
NodeKind draw();
NodeKind trim_path();
NodeKind camera_projection();
NodeKind duplicator();
NodeKind dotter();
NodeKind colorize();
NodeKind brightness();
NodeKind laser_chase();
NodeKind merge();
NodeKind frame_switch();
NodeKind add();
NodeKind subtract();
NodeKind multiply();
NodeKind divide();
NodeKind sin();
NodeKind cos();
NodeKind abs();
NodeKind power();
NodeKind min();
NodeKind max();
NodeKind modulo();
NodeKind clamp();
NodeKind mix();
NodeKind map_range();
NodeKind remap();
NodeKind scalar_switch();
NodeKind multiply_add();
NodeKind from_polar();
NodeKind to_polar();
NodeKind color();
NodeKind to_channels_rgb();
NodeKind output();
NodeKind note();

}  // namespace quorvexia::engine::graph::catalog
