// The node-kind catalogue: groups over the engine's menu order, category and
// query filters, the compact texts and the full entries' shapes.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/catalog/search.hpp"
#include "engine/graph/model/rate_wiring.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/node_catalog.hpp"

namespace node_catalog_test {

using namespace quorvexia::runtime::node_catalog;
namespace graph = quorvexia::engine::graph;
namespace json = quorvexia::engine::json;

const json::Array& kinds_of(const json::Value& catalogue) { return *catalogue.find("node_kinds")->array(); }

std::string label_of(const json::Value& entry) { return *entry.find("label")->string(); }

TEST(NodeCatalogue, EveryEntryHasOneGroupAndAllAreListedInCatalogueOrder) {
  std::size_t per_group[5] = {};
  for (const auto& entry : graph::catalog::entries()) {
    const auto group = category_of(entry.constructor());
    ASSERT_TRUE(group) << entry.constructor().name();
    ++per_group[std::find(kCategories.begin(), kCategories.end(), *group) - kCategories.begin()];
  }
  EXPECT_EQ(per_group[0] + per_group[1] + per_group[2] + per_group[3] + per_group[4], 68u);
  EXPECT_EQ(per_group[1], 31u);
  EXPECT_FALSE(category_of(graph::kinds::FxInput{}));

  for (const bool compact : {true, false}) {
    const auto all = node_kind_catalogue(std::nullopt, std::nullopt, compact);
    ASSERT_TRUE(all);
    EXPECT_EQ(json::to_text(*all->find("categories")), R"(["GENERATOR","FRAME","MATH","OUTPUT","ANNOTATION"])");
    const auto& kinds = kinds_of(*all);
    ASSERT_EQ(kinds.size(), 68u);
    // Group after group, each in the engine's order.
    std::vector<std::string> expected;
    for (std::string_view group : kCategories)
      for (const auto& entry : graph::catalog::entries())
        if (category_of(entry.constructor()) == group) expected.emplace_back(entry.constructor().title());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(label_of(kinds[i]), expected[i]) << i;
  }
}

TEST(NodeCatalogue, CategoryIgnoresCaseAndAnUnknownOneIsNamed) {
  const auto lower = node_kind_catalogue("frame", std::nullopt, true);
  const auto upper = node_kind_catalogue("FRAME", std::nullopt, true);
  ASSERT_TRUE(lower && upper);
  EXPECT_EQ(kinds_of(*lower).size(), 31u);
  EXPECT_EQ(*lower, *upper);
  EXPECT_EQ(kinds_of(*lower).front().find("kind")->object()->front().key, "Circle");
  // The categories are all listed whatever the filter.
  EXPECT_EQ(lower->find("categories")->array()->size(), 5u);

  const auto unknown = node_kind_catalogue("x", std::nullopt, true);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown node category 'x'; one of GENERATOR, FRAME, MATH, OUTPUT, ANNOTATION");
}

TEST(NodeCatalogue, QueryRanksBestFirstAndMatchingNothingIsEmpty) {
  const auto none = node_kind_catalogue(std::nullopt, "zzqqxx", true);
  ASSERT_TRUE(none);
  EXPECT_TRUE(kinds_of(*none).empty());

  // Surrounding space and case do not matter; an exact title ranks first.
  const auto found = node_kind_catalogue(std::nullopt, "  CIRCLE ", true);
  ASSERT_TRUE(found);
  ASSERT_FALSE(kinds_of(*found).empty());
  EXPECT_EQ(label_of(kinds_of(*found).front()), "Circle");

  // Equal ranks keep catalogue order.
  const auto all = node_kind_catalogue(std::nullopt, std::nullopt, true);
  std::vector<std::string> order;
  for (const auto& k : kinds_of(*all)) order.push_back(label_of(k));
  const auto matched = node_kind_catalogue(std::nullopt, "a", true);
  ASSERT_TRUE(matched);
  std::vector<std::pair<std::uint8_t, std::size_t>> ranks;
  for (const auto& k : kinds_of(*matched)) {
    const std::string label = label_of(k);
    std::uint8_t rank = 0;
    for (const auto& entry : graph::catalog::entries())
      if (entry.constructor().title() == label)
        rank = *graph::catalog::search::search_rank(entry.constructor(), entry.description, "a");
    ranks.emplace_back(rank, std::find(order.begin(), order.end(), label) - order.begin());
  }
  ASSERT_GT(ranks.size(), 2u);
  EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
}

TEST(NodeCatalogue, CompactTextsOfInputsAndConfiguration) {
  const auto all = node_kind_catalogue(std::nullopt, std::nullopt, true);
  ASSERT_TRUE(all);
  bool saw_turns = false;
  bool saw_colour = false;
  for (const auto& entry : graph::catalog::entries()) {
    const graph::NodeKind kind = entry.constructor();
    const json::Value* compact = nullptr;
    for (const auto& k : kinds_of(*all))
      if (label_of(k) == kind.title()) compact = &k;
    ASSERT_NE(compact, nullptr);
    const auto schema = graph::schema_for(kind);
    // No key for an empty list.
    EXPECT_EQ(compact->find("inputs") != nullptr, !schema.inputs.empty()) << kind.name();
    EXPECT_EQ(compact->find("outputs") != nullptr, !schema.outputs.empty()) << kind.name();
    for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
      const auto& input = schema.inputs[i];
      const std::string text = *(*compact->find("inputs")->array())[i].string();
      const auto rate = graph::schema::rate::input_rate(kind, input.key);
      const std::string suffix = rate ? std::string(" @") + std::string(graph::rate_word(*rate)) : "";
      if (input.port_type == graph::PortType::Scalar && !input.is_switch && input.min == 0.0f &&
          input.max == 1.0f && input.unit_factor == 360.0f) {
        EXPECT_EQ(text, std::string(input.key) + " 0..1 ×360°" + suffix);
        saw_turns = true;
      }
      if (input.port_type == graph::PortType::Color) {
        EXPECT_EQ(text, std::string(input.key) + " (color)" + suffix);
        saw_colour = true;
      }
    }
  }
  EXPECT_TRUE(saw_turns);
  EXPECT_TRUE(saw_colour);

  const auto frames = node_kind_catalogue("FRAME", "text", true);
  const json::Value* text_entry = nullptr;
  for (const auto& k : kinds_of(*frames))
    if (label_of(k) == graph::NodeKind(graph::kinds::Text{}).title()) text_entry = &k;
  ASSERT_NE(text_entry, nullptr);
  EXPECT_EQ(*text_entry->find("config")->find("settings.font_path")->string(),
            "bundled font name, default HersheySans1.svg; the full view lists them");
}

TEST(NodeCatalogue, FullEntriesHaveEveryListAndTextEndsWithItsFont) {
  const std::array<std::string_view, 2> fonts = {"HersheySans1.svg", "Serif.ttf"};
  const auto all = node_kind_catalogue(std::nullopt, std::nullopt, false, fonts);
  ASSERT_TRUE(all);
  for (const auto& entry : kinds_of(*all)) {
    for (const char* key : {"inputs", "outputs", "keywords", "config", "variants"})
      EXPECT_TRUE(entry.find(key) && entry.find(key)->array()) << label_of(entry) << " " << key;
    for (const auto& input : *entry.find("inputs")->array()) {
      if (*input.find("type")->string() != "color") continue;
      for (const char* key : {"min", "max", "step"}) EXPECT_TRUE(input.find(key)->is_null()) << key;
    }
  }
  const std::string text_title(graph::NodeKind(graph::kinds::Text{}).title());
  for (const auto& entry : kinds_of(*all)) {
    if (label_of(entry) != text_title) continue;
    const auto& font = entry.find("config")->array()->back();
    EXPECT_EQ(*font.find("field")->string(), "TextFont");
    EXPECT_EQ(json::to_text(*font.find("options")), R"(["HersheySans1.svg","Serif.ttf"])");
    EXPECT_EQ(*font.find("default")->string(), "HersheySans1.svg");
    EXPECT_EQ(json::to_text(*font.find("path")), R"(["settings","font_path"])");
  }
  // Kinds with port variants list them; the frame switch is found by its keywords.
  const auto colour = node_kind_catalogue("math", "color", false);
  bool variants = false;
  for (const auto& k : kinds_of(*colour)) variants |= !k.find("variants")->array()->empty();
  EXPECT_TRUE(variants);
  const auto crossfade = node_kind_catalogue(std::nullopt, "crossfade", false);
  ASSERT_FALSE(kinds_of(*crossfade).empty());
  EXPECT_EQ(json::to_text(*kinds_of(*crossfade).front().find("category")), R"("FRAME")");
}

TEST(NodeCatalogue, UnitsByFactorScaleAndSuffix) {
  graph::InputSpec input;
  const auto with = [&](float factor, float scale, std::optional<std::string_view> suffix) {
    input.unit_factor = factor;
    input.scale = scale;
    input.suffix = suffix;
    return unit(input);
  };
  EXPECT_EQ(with(720.0f, 1.0f, std::nullopt), "×720°");
  EXPECT_EQ(with(180.0f, 1.0f, "%"), "×180°");
  EXPECT_EQ(with(2.5f, 1.0f, std::nullopt), "×2.5");
  EXPECT_EQ(with(1.0f, 1.0f, "Hz"), "Hz");
  EXPECT_EQ(with(1.0f, 100.0f, "%"), std::nullopt);
  EXPECT_EQ(with(1.0f, 1.0f, std::nullopt), std::nullopt);
}

}  // namespace node_catalog_test
