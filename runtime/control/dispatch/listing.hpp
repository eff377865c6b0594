#pragma once

// Parameter listing: the parameters of one clip, or of one layer of it,
// that parameter ids can address, each with its description. Candidates come
// from the clip's structure alone (macros, modulators, each layer's kind and
// graph); every candidate is then described against the same state, and one
// that cannot be described is left out without a report.
//
// Thread ownership: a pure function of the state passed; any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/value.hpp"
#include "runtime/control/dispatch/describe.hpp"

namespace quorvexia::runtime {

// Given by the caller: nodes to keep (empty: no node filter) and a text the
// ids must contain, compared without case.
struct ParamFilter {
  std::vector<std::uint64_t> nodes;
  std::optional<std::string> search;
};

std::expected<std::vector<engine::json::Value>, ControlError> clip_parameters(
    const ParameterState& state, std::uint64_t clip_id, std::optional<std::uint64_t> layer_id,
    const ParamFilter& filter);
// Appends the candidates of one component (0 to 13) of one layer.
void component_candidates(const engine::clip::Clip& clip, std::uint64_t layer_id, ComponentOwner component,
                          std::vector<ParamId>& out);

}  // namespace quorvexia::runtime
