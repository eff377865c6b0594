// What every node kind declares once, beside its parameter record: its
// names, title and catalogue line, the words search finds it by, its port
// table and configuration fields, how often its ports are read, the kind it
// starts as, and how it is evaluated. The catalogue, the port schema,
// search, the JSON names and the evaluator all read these declarations.
//
// Declarations are constant data: each kind's `kInfo` is constant
// initialised in its own source file, so any thread may read them at any
// time, also while static objects are still being built.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "engine/graph/eval/eval_sources.hpp"
#include "engine/graph/port_rate.hpp"
#include "engine/graph/schema/port_schema.hpp"

namespace quorvexia::engine::graph {

class NodeKind;
class NodeEval;
struct Scalar;
struct Color;

// Which of a kind's scalar and colour inputs are read at every point.
struct InputRates {
  enum class Mode : std::uint8_t {
    AllFrame,  // every input once per frame
    AllPoint,  // every input at every point
    Listed,    // the inputs named in `point_keys` per point, the rest once
  };
  Mode mode = Mode::AllFrame;
  std::span<const std::string_view> point_keys = {};
};

// How a kind is evaluated. A kind answers on the port types its schema
// lists; a missing function means the kind produces nothing of that type.
struct KindEvaluation {
  // The scalar of output `port` for `count` points.
  Scalar (*scalar)(NodeEval& node, std::size_t port, std::size_t count) = nullptr;
  // The frame of the kind's frame output.
  std::expected<Frame, EvalError> (*frame)(NodeEval& node) = nullptr;
  // For kinds that always draw a frame of their own: the frame written over
  // `out`, reusing its storage. The evaluator hands it the node's own list.
  void (*frame_into)(NodeEval& node, FrameGraph& out) = nullptr;
  // The colour of the kind's colour output for `count` points.
  Color (*color)(NodeEval& node, std::size_t count) = nullptr;
};

struct KindInfo {
  std::string_view name;   // serialised name, the only one written
  std::string_view title;  // display title
  // Older names reading still accepts for this kind.
  std::span<const std::string_view> older_names = {};
  // The catalogue's one-line description; empty for a kind the catalogue
  // does not offer.
  std::string_view description = {};
  // Other words the add-node search finds the kind by.
  std::span<const std::string_view> search_words = {};

  // Inputs, outputs and editor rows; the settings-dependent kinds list the
  // table of their first setting here.
  NodeSchema schema = {};
  // Configuration fields kept besides the schema's rows.
  std::span<const ConfigField> extra_settings = {};
  // Inputs under other settings: the colour space of a Color node, the
  // blend mode of a Frame Switch. Null for every other kind.
  std::span<const InputSpec> (*inputs_for)(ColorSpace space, BlendMode mode) = nullptr;
  // An input default the kind's own parameters override (the envelope's
  // duration, for example); none where the schema's default holds.
  std::optional<float> (*own_input_default)(const NodeKind& kind, std::size_t input) = nullptr;

  InputRates input_rates = {};
  // How the kind's scalar outputs vary; none for a kind without any.
  std::optional<OutputRate> output_rate = std::nullopt;
  // Overrides `output_rate` where the kind's parameters decide it.
  std::optional<OutputRate> (*output_rate_of)(const NodeKind& kind) = nullptr;

  // The kind as the catalogue adds it, with its starting parameters.
  NodeKind (*make)() = nullptr;

  KindEvaluation evaluation = {};
};

// The declaration of the kind with this ordinal (0..68); null past the end.
const KindInfo* kind_info(std::size_t ordinal);
// The declaration of this kind.
const KindInfo& kind_info(const NodeKind& kind);

// The kind with every parameter at its record's default: the starting kind
// of most declarations.
template <class K>
NodeKind starting_default() {
  return NodeKind(K{});
}

// The position of the input with this key in a port table, computed while
// compiling: a key the table lacks does not compile. Evaluation code names
// its inputs through these positions, never by number.
template <std::size_t N>
consteval std::size_t input_index(const std::array<InputSpec, N>& inputs, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i)
    if (inputs[i].key == key) return i;
  throw "no input with this key";
}

}  // namespace quorvexia::engine::graph
