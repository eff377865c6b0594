// Diagnostic texts of clip edits, as logs and control-API messages show them.
#include <fmt/format.h>

#include "engine/clip/debug_text.hpp"
#include "engine/clip/edit/clip_edit.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

std::string quoted_text(const std::string& s) { return json::quote_debug(s); }
std::string optional_text(const std::optional<std::string>& s) {
  return s ? quoted_text(*s) : std::string("none");
}
std::string position_text(const graph::NodePosition& p) {
  return "[" + debug_text(p[0]) + ", " + debug_text(p[1]) + "]";
}
std::string range_text(const std::array<float, 2>& r) {
  return "(" + debug_text(r[0]) + ", " + debug_text(r[1]) + ")";
}
std::string id_text(std::uint64_t id) { return debug_text(id); }

}  // namespace

std::string to_string(SourceMatchMode m) {
  return m == SourceMatchMode::Coerce ? "Coerce" : "RequireMatching";
}

std::string to_string(OscillatorAxis a) {
  return a == OscillatorAxis::X ? "X" : a == OscillatorAxis::Y ? "Y" : "Z";
}

std::string to_string(const MacroSlot& s) {
  return debug_record("MacroSlot", {{"target", to_string(s.target)},
                                    {"layer_id", s.layer_id ? id_text(*s.layer_id) : std::string("none")}});
}

std::string to_string(const LayerEdit& e) {
  using L = LayerEdit;
  if (const auto* n = std::get_if<L::SetName>(&e.op)) return "SetName(" + quoted_text(n->name) + ")";
  if (const auto* v = std::get_if<L::SetVisibility>(&e.op))
    return "SetVisibility(" + debug_text(v->visible) + ")";
  if (const auto* o = std::get_if<L::SetOpacity>(&e.op)) return "SetOpacity(" + debug_text(o->opacity) + ")";
  const auto& p = std::get<L::Patch>(e.op);
  return debug_record("Patch", {{"name", optional_text(p.name)},
                                {"visible", p.visible ? debug_text(*p.visible) : "none"},
                                {"opacity", p.opacity ? debug_text(*p.opacity) : "none"},
                                {"to_index", p.to_index ? id_text(*p.to_index) : "none"}});
}

std::string to_string(const GraphEdit& e) {
  using G = GraphEdit;
  return std::visit(
      [](const auto& op) -> std::string {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, G::SetGraph>) {
          return "SetGraph(" + json::to_json_text(op.graph) + ")";
        } else if constexpr (std::is_same_v<T, G::AddNode>) {
          return debug_record(
              "AddNode", {{"kind", json::to_json_text(op.kind)}, {"position", position_text(op.position)}});
        } else if constexpr (std::is_same_v<T, G::RemoveNode>) {
          return debug_record("RemoveNode", {{"node_stable_id", id_text(op.node_stable_id)}});
        } else if constexpr (std::is_same_v<T, G::Connect>) {
          return debug_record("Connect", {{"from_node_stable_id", id_text(op.from_node_stable_id)},
                                          {"from_port", quoted_text(op.from_port)},
                                          {"to_node_stable_id", id_text(op.to_node_stable_id)},
                                          {"to_input", quoted_text(op.to_input)}});
        } else if constexpr (std::is_same_v<T, G::Disconnect>) {
          return debug_record("Disconnect", {{"to_node_stable_id", id_text(op.to_node_stable_id)},
                                             {"to_input", quoted_text(op.to_input)}});
        } else if constexpr (std::is_same_v<T, G::SetInputDefault>) {
          return debug_record("SetInputDefault", {{"node_stable_id", id_text(op.node_stable_id)},
                                                  {"input_key", quoted_text(op.input_key)},
                                                  {"value", debug_text(op.value)}});
        } else if constexpr (std::is_same_v<T, G::SetNodeConfig>) {
          return debug_record("SetNodeConfig", {{"node_stable_id", id_text(op.node_stable_id)},
                                                {"kind", json::to_json_text(op.kind)}});
        } else {
          return debug_record("SetNodePosition", {{"node_stable_id", id_text(op.node_stable_id)},
                                                  {"position", position_text(op.position)}});
        }
      },
      e.op);
}

std::string to_string(const ContentEdit& e) {
  using C = ContentEdit;
  return std::visit(
      [](const auto& op) -> std::string {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, C::SetInputMode>) {
          return "SetInputMode(" + std::string(name(op.mode)) + ")";
        } else if constexpr (std::is_same_v<T, C::SetNdiSource>) {
          return debug_record("SetNdiSource", {{"source", optional_text(op.source)}});
        } else if constexpr (std::is_same_v<T, C::SetText>) {
          return debug_record("SetText", {{"text", quoted_text(op.text)}, {"mode", to_string(op.mode)}});
        } else if constexpr (std::is_same_v<T, C::SetFontPath>) {
          return debug_record("SetFontPath",
                              {{"path", optional_text(op.path)}, {"mode", to_string(op.mode)}});
        } else if constexpr (std::is_same_v<T, C::SetFilePath>) {
          return debug_record("SetFilePath", {{"path", quoted_text(op.path)}, {"mode", to_string(op.mode)}});
        } else if constexpr (std::is_same_v<T, C::SetWaveform>) {
          return debug_record("SetWaveform", {{"axis", to_string(op.axis)},
                                              {"waveform", std::string(name(op.waveform))},
                                              {"mode", to_string(op.mode)}});
        } else if constexpr (std::is_same_v<T, C::SetShapeKind>) {
          return debug_record("SetShapeKind",
                              {{"kind", std::string(name(op.kind))}, {"mode", to_string(op.mode)}});
        } else if constexpr (std::is_same_v<T, C::SetIldaPlaybackMode>) {
          return debug_record("SetIldaPlaybackMode", {{"playback_mode", std::string(name(op.playback_mode))},
                                                      {"mode", to_string(op.mode)}});
        } else {
          return debug_record("SetDrawObjects",
                              {{"objects", debug_list(op.objects)}, {"mode", to_string(op.mode)}});
        }
      },
      e.op);
}

std::string to_string(const MacroEdit& e) {
  using M = MacroEdit;
  return std::visit(
      [](const auto& op) -> std::string {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, M::SetValue>)
          return debug_record("SetValue", {{"value", debug_text(op.value)}});
        else if constexpr (std::is_same_v<T, M::Assign>)
          return debug_record("Assign",
                              {{"target", to_string(op.target)}, {"layer_id", id_text(op.layer_id)}});
        else if constexpr (std::is_same_v<T, M::Clear>)
          return debug_record("Clear", {{"slot", to_string(op.slot)}});
        else if constexpr (std::is_same_v<T, M::SetRange>)
          return debug_record("SetRange", {{"slot", to_string(op.slot)}, {"range", range_text(op.range)}});
        else if constexpr (std::is_same_v<T, M::SetInverted>)
          return debug_record("SetInverted",
                              {{"slot", to_string(op.slot)}, {"inverted", debug_text(op.inverted)}});
        else
          return debug_record("SetAllLayers",
                              {{"slot", to_string(op.slot)}, {"all_layers", debug_text(op.all_layers)}});
      },
      e.op);
}

std::string to_string(const ClipEdit& e) {
  using C = ClipEdit;
  return std::visit(
      [](const auto& op) -> std::string {
        using T = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<T, C::WriteParam>) {
          return debug_record("WriteParam", {{"scope", to_string(op.scope)},
                                             {"target", to_string(op.target)},
                                             {"value", debug_text(op.value)}});
        } else if constexpr (std::is_same_v<T, C::WriteColorRgb>) {
          return debug_record("WriteColorRgb",
                              {{"scope", to_string(op.scope)},
                               {"owner", to_string(op.owner)},
                               {"rgb", fmt::format("({}, {}, {})", op.rgb[0], op.rgb[1], op.rgb[2])}});
        } else if constexpr (std::is_same_v<T, C::Layer>) {
          return debug_record("Layer", {{"layer_id", id_text(op.layer_id)}, {"op", to_string(op.op)}});
        } else if constexpr (std::is_same_v<T, C::Graph>) {
          return debug_record("Graph", {{"layer_id", id_text(op.layer_id)}, {"op", to_string(op.op)}});
        } else if constexpr (std::is_same_v<T, C::Content>) {
          return debug_record("Content", {{"scope", to_string(op.scope)}, {"op", to_string(op.op)}});
        } else if constexpr (std::is_same_v<T, C::Modulation>) {
          return "Modulation(" + to_string(op.edit) + ")";
        } else {
          return debug_record("Macro", {{"link_index", id_text(op.link_index)}, {"op", to_string(op.op)}});
        }
      },
      e.edit);
}

}  // namespace quorvexia::engine::clip
