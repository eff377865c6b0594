#include "engine/graph/schema/help.hpp"

namespace quorvexia::engine::graph {

std::optional<std::string_view> input_help(const NodeKind& kind, std::string_view key) {
  const NodeSchema schema = schema_for(kind);
  const std::optional<std::size_t> index = schema.input_index(key);
  if (!index) return std::nullopt;
  return schema.inputs[*index].description;
}

}  // namespace quorvexia::engine::graph
