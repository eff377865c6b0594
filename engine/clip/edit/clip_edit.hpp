// Clip edits: one value describes one change to one clip (a parameter or
// colour write, a change to a layer, a node-graph operation, a source
// change, a modulation or a macro operation). The GUI, the control API and
// the show thread build them and apply them with apply_clip_edit, which
// checks everything before it changes anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/clip/draw_document.hpp"
#include "engine/clip/edit/edit_error.hpp"
#include "engine/clip/edit/modulation_edit.hpp"
#include "engine/clip/macros/macros.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/clip/write.hpp"
#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::clip {

struct LayerEdit {
  struct SetName {
    std::string name;
    friend bool operator==(const SetName&, const SetName&) = default;
  };
  struct SetVisibility {
    bool visible = true;
    friend bool operator==(SetVisibility, SetVisibility) = default;
  };
  struct SetOpacity {
    float opacity = 1.0f;  // 0 to 1
    friend bool operator==(SetOpacity, SetOpacity) = default;
  };
  // Several changes at once; `to_index` moves the layer to that position.
  struct Patch {
    std::optional<std::string> name;
    std::optional<bool> visible;
    std::optional<float> opacity;
    std::optional<std::size_t> to_index;
    friend bool operator==(const Patch&, const Patch&) = default;
  };
  using Variant = std::variant<SetName, SetVisibility, SetOpacity, Patch>;
  Variant op;
  friend bool operator==(const LayerEdit&, const LayerEdit&) = default;
};

// Nodes are addressed by stable id.
struct GraphEdit {
  struct SetGraph {
    graph::NodeGraph graph;
    friend bool operator==(const SetGraph&, const SetGraph&) = default;
  };
  struct AddNode {
    graph::NodeKind kind;
    graph::NodePosition position{0.0f, 0.0f};
    friend bool operator==(const AddNode&, const AddNode&) = default;
  };
  struct RemoveNode {
    std::uint64_t node_stable_id = 0;
    friend bool operator==(const RemoveNode&, const RemoveNode&) = default;
  };
  struct Connect {
    std::uint64_t from_node_stable_id = 0;
    std::string from_port;
    std::uint64_t to_node_stable_id = 0;
    std::string to_input;
    friend bool operator==(const Connect&, const Connect&) = default;
  };
  struct Disconnect {
    std::uint64_t to_node_stable_id = 0;
    std::string to_input;
    friend bool operator==(const Disconnect&, const Disconnect&) = default;
  };
  struct SetInputDefault {
    std::uint64_t node_stable_id = 0;
    std::string input_key;
    float value = 0.0f;
    friend bool operator==(const SetInputDefault&, const SetInputDefault&) = default;
  };
  struct SetNodeConfig {
    std::uint64_t node_stable_id = 0;
    graph::NodeKind kind;
    friend bool operator==(const SetNodeConfig&, const SetNodeConfig&) = default;
  };
  struct SetNodePosition {
    std::uint64_t node_stable_id = 0;
    graph::NodePosition position{0.0f, 0.0f};
    friend bool operator==(const SetNodePosition&, const SetNodePosition&) = default;
  };
  using Variant = std::variant<SetGraph, AddNode, RemoveNode, Connect, Disconnect, SetInputDefault,
                               SetNodeConfig, SetNodePosition>;
  Variant op;
  friend bool operator==(const GraphEdit&, const GraphEdit&) = default;
};

// What a source edit does to a layer whose source is of another kind than
// the one it needs: leave it (RequireMatching) or switch it to that kind's
// defaults first (Coerce).
enum class SourceMatchMode : std::uint8_t { RequireMatching = 0, Coerce = 1 };
enum class OscillatorAxis : std::uint8_t { X = 0, Y = 1, Z = 2 };

struct ContentEdit {
  struct SetInputMode {
    InputMode mode = InputMode::Shape;
    friend bool operator==(SetInputMode, SetInputMode) = default;
  };
  struct SetNdiSource {
    std::optional<std::string> source;
    friend bool operator==(const SetNdiSource&, const SetNdiSource&) = default;
  };
  struct SetText {
    std::string text;
    SourceMatchMode mode = SourceMatchMode::RequireMatching;
    friend bool operator==(const SetText&, const SetText&) = default;
  };
  struct SetFontPath {
    std::optional<std::string> path;
    SourceMatchMode mode = SourceMatchMode::RequireMatching;
    friend bool operator==(const SetFontPath&, const SetFontPath&) = default;
  };
  struct SetFilePath {
    std::string path;
    SourceMatchMode mode = SourceMatchMode::RequireMatching;
    friend bool operator==(const SetFilePath&, const SetFilePath&) = default;
  };
  struct SetWaveform {
    OscillatorAxis axis = OscillatorAxis::X;
    WaveformType waveform = WaveformType::Sine;
    SourceMatchMode mode = SourceMatchMode::RequireMatching;
    friend bool operator==(SetWaveform, SetWaveform) = default;
  };
  struct SetShapeKind {
    ShapeKind kind = ShapeKind::Circle;
    SourceMatchMode mode = SourceMatchMode::RequireMatching;
    friend bool operator==(SetShapeKind, SetShapeKind) = default;
  };
  struct SetIldaPlaybackMode {
    IldaPlaybackMode playback_mode = IldaPlaybackMode::Loop;
    SourceMatchMode mode = SourceMatchMode::RequireMatching;
    friend bool operator==(SetIldaPlaybackMode, SetIldaPlaybackMode) = default;
  };
  struct SetDrawObjects {
    DrawObjectList objects;
    SourceMatchMode mode = SourceMatchMode::RequireMatching;
    friend bool operator==(const SetDrawObjects&, const SetDrawObjects&) = default;
  };
  using Variant = std::variant<SetInputMode, SetNdiSource, SetText, SetFontPath, SetFilePath, SetWaveform,
                               SetShapeKind, SetIldaPlaybackMode, SetDrawObjects>;
  Variant op;
  friend bool operator==(const ContentEdit&, const ContentEdit&) = default;
};

// One operation on the link chosen by the edit's link index.
struct MacroEdit {
  struct SetValue {
    float value = 0.0f;  // 0 to 1
    friend bool operator==(SetValue, SetValue) = default;
  };
  struct Assign {
    MacroTarget target;
    std::uint64_t layer_id = 0;
    friend bool operator==(const Assign&, const Assign&) = default;
  };
  struct Clear {
    MacroSlot slot;
    friend bool operator==(const Clear&, const Clear&) = default;
  };
  struct SetRange {
    MacroSlot slot;
    std::array<float, 2> range{0.0f, 1.0f};
    friend bool operator==(const SetRange&, const SetRange&) = default;
  };
  struct SetInverted {
    MacroSlot slot;
    bool inverted = false;
    friend bool operator==(const SetInverted&, const SetInverted&) = default;
  };
  struct SetAllLayers {
    MacroSlot slot;
    bool all_layers = false;
    friend bool operator==(const SetAllLayers&, const SetAllLayers&) = default;
  };
  using Variant = std::variant<SetValue, Assign, Clear, SetRange, SetInverted, SetAllLayers>;
  Variant op;
  friend bool operator==(const MacroEdit&, const MacroEdit&) = default;
};

struct ClipEdit {
  struct WriteParam {
    LayerScope scope;
    WriteTarget target;
    float value = 0.0f;
    friend bool operator==(const WriteParam&, const WriteParam&) = default;
  };
  struct WriteColorRgb {
    LayerScope scope;
    ComponentOwner owner = ComponentOwner::Color;
    std::array<std::uint8_t, 3> rgb{0, 0, 0};
    friend bool operator==(const WriteColorRgb&, const WriteColorRgb&) = default;
  };
  struct Layer {
    std::uint64_t layer_id = 0;
    LayerEdit op;
    friend bool operator==(const Layer&, const Layer&) = default;
  };
  struct Graph {
    std::uint64_t layer_id = 0;
    GraphEdit op;
    friend bool operator==(const Graph&, const Graph&) = default;
  };
  struct Content {
    LayerScope scope;
    ContentEdit op;
    friend bool operator==(const Content&, const Content&) = default;
  };
  struct Modulation {
    ModulationEdit edit;
    friend bool operator==(const Modulation&, const Modulation&) = default;
  };
  struct Macro {
    std::size_t link_index = 0;  // 0 to 5
    MacroEdit op;
    friend bool operator==(const Macro&, const Macro&) = default;
  };

  using Variant = std::variant<WriteParam, WriteColorRgb, Layer, Graph, Content, Modulation, Macro>;
  Variant edit;

  template <class E>
  requires std::is_constructible_v<Variant, E&&> ClipEdit(E&& e) : edit(std::forward<E>(e)) {}
  // Out of line: the alternatives hold graphs, node kinds and drawings.
  ClipEdit(const ClipEdit&);
  ClipEdit(ClipEdit&&) noexcept;
  ClipEdit& operator=(const ClipEdit&);
  ClipEdit& operator=(ClipEdit&&) noexcept;
  ~ClipEdit();

  friend bool operator==(const ClipEdit&, const ClipEdit&);
};

// Diagnostic texts: the alternative's name and its fields by name, in
// order, e.g. "Layer { layer_id: 3, op: SetOpacity(0.5) }"; node kinds and
// graphs appear as their compact JSON text.
std::string to_string(SourceMatchMode m);
std::string to_string(OscillatorAxis a);
std::string to_string(const MacroSlot& s);
std::string to_string(const LayerEdit& e);
std::string to_string(const GraphEdit& e);
std::string to_string(const ContentEdit& e);
std::string to_string(const MacroEdit& e);
std::string to_string(const ClipEdit& e);

// Applies one edit to the clip in place. Every check runs before the first
// change, so a refused edit leaves the clip as it was; graph and source
// edits work on copies that replace the originals only when all passed.
std::expected<EditOutcome, ClipEditError> apply_clip_edit(Clip& clip, const ClipEdit& edit);

// The graph half (edit/graph.cpp).
std::expected<EditOutcome, ClipEditError> apply_graph_edit(Clip& clip, std::uint64_t layer_id,
                                                           const GraphEdit& op);
// The macro half (edit/macro.cpp).
std::expected<EditOutcome, ClipEditError> apply_macro_edit(Clip& clip, std::size_t link_index,
                                                           const MacroEdit& op);

}  // namespace quorvexia::engine::clip
