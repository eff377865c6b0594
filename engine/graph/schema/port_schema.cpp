#include "engine/graph/schema/port_schema.hpp"

#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph {

std::optional<std::size_t> NodeSchema::input_index(std::string_view key) const {
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].key == key) return i;
  return std::nullopt;
}

std::optional<std::size_t> NodeSchema::output_index(std::string_view key) const {
  for (std::size_t i = 0; i < outputs.size(); ++i)
    if (outputs[i].key == key) return i;
  return std::nullopt;
}

NodeSchema schema_for_ordinal(std::uint8_t ordinal, ColorSpace space, BlendMode frame_switch_mode) {
  const KindInfo* info = kind_info(ordinal);
  if (info == nullptr) return NodeSchema{};
  NodeSchema schema = info->schema;
  if (info->inputs_for != nullptr) schema.inputs = info->inputs_for(space, frame_switch_mode);
  return schema;
}

NodeSchema schema_for_ordinal(std::uint8_t ordinal, ColorSpace space, std::uint8_t frame_switch_mode) {
  return schema_for_ordinal(ordinal, space, frame_switch_mode == 0 ? BlendMode::Cut : BlendMode::Fade);
}

std::span<const ConfigField> extra_settings_for_ordinal(std::uint8_t ordinal) {
  const KindInfo* info = kind_info(ordinal);
  return info == nullptr ? std::span<const ConfigField>{} : info->extra_settings;
}

std::vector<ConfigField> kind_settings_for_ordinal(std::uint8_t ordinal) {
  std::vector<ConfigField> fields;
  const KindInfo* info = kind_info(ordinal);
  if (info == nullptr) return fields;
  for (const SchemaRow& row : info->schema.rows)
    if (const auto* c = row.config()) fields.push_back(c->field);
  fields.insert(fields.end(), info->extra_settings.begin(), info->extra_settings.end());
  return fields;
}

}  // namespace quorvexia::engine::graph
