// Invariants every node kind's declaration keeps: what the catalogue,
// schema, search, reading and the evaluator rely on without checking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph {
namespace graph_kinds_test {

// Every settings-dependent schema a kind can show: its own, and one per
// other setting under which its ports differ.
std::vector<NodeSchema> schemas_of(const NodeKind& kind) {
  std::vector<NodeSchema> out{schema_for(kind)};
  for (const NodeKind& other : catalog::port_variants(kind)) out.push_back(schema_for(other));
  return out;
}

TEST(GraphKinds, EveryDeclarationIsComplete) {
  for (std::size_t ordinal = 0; ordinal < NodeKind::kCount; ++ordinal) {
    const KindInfo* info = kind_info(ordinal);
    ASSERT_NE(info, nullptr);
    const NodeKind kind = *NodeKind::from_ordinal(ordinal);
    SCOPED_TRACE(std::string(kind.name()));
    EXPECT_EQ(info, &kind_info(kind));
    EXPECT_EQ(info->name, kind.name());
    EXPECT_FALSE(info->title.empty());
    ASSERT_NE(info->make, nullptr);
    EXPECT_EQ(info->make().ordinal(), ordinal);

    for (const NodeSchema& schema : schemas_of(kind)) {
      std::set<std::string_view> keys;
      for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
        const InputSpec& in = schema.inputs[i];
        EXPECT_TRUE(keys.insert(in.key).second) << "repeated input " << in.key;
        EXPECT_FALSE(in.label.empty()) << in.key;
        // Every input has a default an unconnected slot can take, inside its
        // editing range.
        const float d = kind.default_input_value(i);
        EXPECT_TRUE(std::isfinite(d)) << in.key;
        if (in.port_type == PortType::Scalar) {
          EXPECT_LE(in.min, in.scalar_default()) << in.key;
          EXPECT_GE(in.max, in.scalar_default()) << in.key;
        }
      }
      std::set<std::string_view> outputs;
      for (const OutputSpec& out : schema.outputs)
        EXPECT_TRUE(outputs.insert(out.key).second) << "repeated output " << out.key;
      // The editor shows every input once.
      std::multiset<std::string_view> shown;
      for (const SchemaRow& row : schema.rows)
        if (const auto* in = row.input()) shown.insert(in->key);
      EXPECT_EQ(shown, std::multiset<std::string_view>(keys.begin(), keys.end()));
    }

    // The inputs under other settings keep the positions evaluation names.
    const std::vector<NodeSchema> schemas = schemas_of(kind);
    for (const NodeSchema& other : schemas) {
      ASSERT_EQ(other.inputs.size(), schemas.front().inputs.size());
      for (std::size_t i = 0; i < other.inputs.size(); ++i)
        EXPECT_EQ(other.inputs[i].key, schemas.front().inputs[i].key);
    }

    for (std::string_view key : info->input_rates.point_keys)
      EXPECT_TRUE(schema_for(kind).input_index(key).has_value()) << "per-point input " << key;
  }
}

// A kind evaluates every port type it offers, and only those.
TEST(GraphKinds, EvaluationMatchesTheOutputs) {
  for (std::size_t ordinal = 0; ordinal < NodeKind::kCount; ++ordinal) {
    const KindInfo& info = *kind_info(ordinal);
    SCOPED_TRACE(std::string(info.name));
    bool scalar = false, frame = false, color = false;
    for (const OutputSpec& out : info.schema.outputs) {
      scalar = scalar || out.port_type == PortType::Scalar;
      frame = frame || out.port_type == PortType::Frame;
      color = color || out.port_type == PortType::Color;
    }
    const KindEvaluation& e = info.evaluation;
    EXPECT_EQ(e.scalar != nullptr, scalar);
    EXPECT_EQ(e.color != nullptr, color);
    EXPECT_FALSE(e.frame != nullptr && e.frame_into != nullptr);
    // The output node draws the frame the player takes without an output port.
    const bool is_output = NodeKind::from_ordinal(ordinal)->is<kinds::Output>();
    EXPECT_EQ(e.frame != nullptr || e.frame_into != nullptr, frame || is_output);
    EXPECT_EQ(info.output_rate.has_value() || info.output_rate_of != nullptr, scalar || color);
  }
}

TEST(GraphKinds, EveryOfferedKindHasOneCatalogueEntry) {
  std::vector<int> entries(NodeKind::kCount, 0);
  for (const catalog::CatalogEntry& e : catalog::entries()) {
    const NodeKind kind = e.constructor();
    ++entries[kind.ordinal()];
    EXPECT_EQ(e.description, kind_info(kind).description);
    EXPECT_EQ(kind, kind_info(kind).make());
  }
  for (std::size_t ordinal = 0; ordinal < NodeKind::kCount; ++ordinal) {
    const KindInfo& info = *kind_info(ordinal);
    SCOPED_TRACE(std::string(info.name));
    EXPECT_EQ(entries[ordinal], info.description.empty() ? 0 : 1);
  }
  // Only the effect input, which the effect chain places itself, is not offered.
  EXPECT_TRUE(kinds::FxInput::kInfo.description.empty());
  EXPECT_EQ(catalog::entries().size(), NodeKind::kCount - 1);
}

TEST(GraphKinds, OlderNamesAreUniqueAndNeverCurrent) {
  std::set<std::string_view> names(node_kind_names().begin(), node_kind_names().end());
  ASSERT_EQ(names.size(), NodeKind::kCount);
  for (const json::Alias& alias : node_kind_aliases()) {
    EXPECT_TRUE(names.insert(alias.name).second) << alias.name;
    EXPECT_EQ(node_kind_ordinal(alias.name), alias.index);
  }
}

}  // namespace graph_kinds_test
}  // namespace quorvexia::engine::graph
