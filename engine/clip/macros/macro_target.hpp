// What a macro link (or a recorded automation override) drives: a parameter
// of a clip component or modulator, or an input of a node in a layer's node
// graph.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/clip/modulation/parameter.hpp"

namespace quorvexia::engine::clip {

// The owners a macro can drive, in declaration order. A `Modulator` owner
// carries the modulator's id (not its position, unlike ParameterOwner).
enum class MacroOwnerKind : std::uint8_t {
  XOscillator = 0,
  YOscillator = 1,
  ZOscillator = 2,
  Modulator = 3,
  Color = 4,
  Transform = 5,
  Dotter = 6,
  Duplicator = 7,
  Camera = 8,
  File = 9,
  Shape = 10,
  Text = 11,
  Mask = 12,
  Draw = 13,
};
inline constexpr std::size_t kMacroOwnerKindCount = 14;
extern const std::array<std::string_view, kMacroOwnerKindCount> kMacroOwnerKindNames;

std::string_view name(MacroOwnerKind k);

struct MacroOwner {
  MacroOwnerKind kind = MacroOwnerKind::XOscillator;
  std::uint64_t modulator_id = 0;  // meaningful for Modulator only

  static constexpr MacroOwner of(MacroOwnerKind k) { return MacroOwner{k, 0}; }
  static constexpr MacroOwner modulator(std::uint64_t id) {
    return MacroOwner{MacroOwnerKind::Modulator, id};
  }
  constexpr bool is_modulator() const { return kind == MacroOwnerKind::Modulator; }

  friend constexpr bool operator==(const MacroOwner& a, const MacroOwner& b) {
    return a.kind == b.kind && (!a.is_modulator() || a.modulator_id == b.modulator_id);
  }
};

// A parameter of a clip component or modulator.
struct MacroParamTarget {
  MacroOwner owner{};
  ParameterType param = ParameterType::OscCycles;
  friend bool operator==(const MacroParamTarget&, const MacroParamTarget&) = default;
};

// An input of a node in a layer's node graph; keys compare byte for byte.
struct MacroNodeInputTarget {
  std::uint64_t node_stable_id = 0;
  std::string input_key;
  friend bool operator==(const MacroNodeInputTarget&, const MacroNodeInputTarget&) = default;
};

struct MacroTarget {
  using Param = MacroParamTarget;
  using NodeInput = MacroNodeInputTarget;

  std::variant<Param, NodeInput> target{};

  static MacroTarget param(MacroOwner owner, ParameterType p) { return MacroTarget{Param{owner, p}}; }
  static MacroTarget node_input(std::uint64_t node_stable_id, std::string input_key) {
    return MacroTarget{NodeInput{node_stable_id, std::move(input_key)}};
  }

  bool is_node_input() const { return std::holds_alternative<NodeInput>(target); }
  // The parameter target's owner when it is a modulator; null otherwise.
  const MacroOwner* modulator_owner() const;

  // The macro target of a parameter as routings name it. A modulator owner
  // (kind, n) becomes the id of the n-th modulator of that kind in
  // `modulators` (id, kind) pairs; position 0 designates none. DotColor
  // has no macro counterpart.
  static std::optional<MacroTarget> from_param_owner(
      const ParameterOwner& owner, ParameterType param,
      std::span<const std::pair<std::uint64_t, ModulatorType>> modulators);

  friend bool operator==(const MacroTarget&, const MacroTarget&) = default;
};

// Diagnostic texts: "Color", "Modulator(3)";
// "Param { owner: Color, param: ColorHue }",
// "NodeInput { node_stable_id: 4, input_key: \"gain\" }".
std::string to_string(const MacroOwner& o);
std::string to_string(const MacroTarget& t);

std::size_t hash_value(const MacroOwner& o);
std::size_t hash_value(const MacroTarget& t);

// JSON. A parameter target is {"owner": ..., "param": ...}, the owner a name
// or {"Modulator": <id>}; a node input is {"node_stable_id": n,
// "input_key": "..."}. A target carries no tag: reading tries the parameter
// form, then the node-input form, and fails with "data did not match any
// variant of untagged enum MacroTarget". Keys that neither form uses are not
// reported as unknown.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, MacroOwner& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, MacroTarget& out);
void write_json(json::Writer& w, const MacroOwner& o);
void write_json(json::Writer& w, const MacroTarget& t);

}  // namespace quorvexia::engine::clip

template <>
struct std::hash<quorvexia::engine::clip::MacroTarget> {
  std::size_t operator()(const quorvexia::engine::clip::MacroTarget& t) const noexcept {
    return quorvexia::engine::clip::hash_value(t);
  }
};
