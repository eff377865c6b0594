// Edits of a group's effect chain: suppressions of default presets, moves,
// exclusive groups, name overrides, project chains with adoption, and the
// lasers a chain runs for.
#include <gtest/gtest.h>

#include "engine/fx/effect.hpp"
#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {
namespace output_group_effects_test {

OutputGroupManager groups(std::vector<std::uint32_t> ids, std::vector<std::uint32_t> lasers = {}) {
  std::vector<OutputGroup> list;
  for (std::uint32_t id : ids) {
    OutputGroup g;
    g.id = id;
    g.name = "G";
    g.laser_ids = lasers;
    list.push_back(g);
  }
  return OutputGroupManager::from_groups(list, lasers);
}

EffectInstance effect(std::string id, std::optional<std::string> preset = std::nullopt) {
  EffectInstance e;
  e.id = std::move(id);
  e.name = e.id;
  e.source_preset = std::move(preset);
  return e;
}

std::vector<std::string> chain_ids(const OutputGroupManager& m, std::size_t group = 0) {
  std::vector<std::string> ids;
  const auto list = m.groups();
  for (const auto& e : list[group].effect_chain.effects) ids.push_back(e.id);
  return ids;
}

std::vector<bool> enabled(const OutputGroupManager& m) {
  std::vector<bool> flags;
  const auto list = m.groups();
  for (const auto& e : list[0].effect_chain.effects) flags.push_back(e.enabled);
  return flags;
}

using Strings = std::vector<std::string>;

TEST(OutputGroupEffects, RemovingTheLastEffectOfADefaultPresetSuppressesItAndAddingItBackLifts) {
  auto m = groups({1});
  ASSERT_TRUE(m.add_effect(1, effect("strobe", "builtin-fx-strobe")));
  ASSERT_TRUE(m.add_effect(1, effect("colorize", "builtin-fx-colorize")));
  ASSERT_TRUE(m.add_effect(1, effect("colorize2", "builtin-fx-colorize")));
  EXPECT_FALSE(m.add_effect(9, effect("lost")));

  EXPECT_EQ(m.remove_effect(1, 0), "strobe");
  EXPECT_EQ(m.groups()[0].removed_default_effect_presets, Strings{"builtin-fx-strobe"});
  EXPECT_EQ(m.remove_effect(1, 0), "colorize");  // another colorize remains
  EXPECT_EQ(m.groups()[0].removed_default_effect_presets, Strings{"builtin-fx-strobe"});
  EXPECT_FALSE(m.remove_effect(1, 1).has_value());

  ASSERT_TRUE(m.add_effect(1, effect("strobe-again", "builtin-fx-strobe")));
  EXPECT_TRUE(m.groups()[0].removed_default_effect_presets.empty());
}

TEST(OutputGroupEffects, MovesTakeOutThenInsertAtTheIndexOfTheShortenedList) {
  auto m = groups({1});
  for (const char* id : {"a", "b", "c"}) m.add_effect(1, effect(id));
  m.clear_changed();
  EXPECT_TRUE(m.move_effect(1, 0, 2));
  EXPECT_EQ(chain_ids(m), (Strings{"b", "c", "a"}));
  EXPECT_TRUE(m.changed());
  EXPECT_TRUE(m.move_effect(1, 2, 0));
  EXPECT_EQ(chain_ids(m), (Strings{"a", "b", "c"}));
  EXPECT_FALSE(m.move_effect(1, 1, 1));
  EXPECT_FALSE(m.move_effect(1, 0, 3));
  EXPECT_FALSE(m.move_effect(2, 0, 1));
}

TEST(OutputGroupEffects, AnExclusiveGroupKeepsTheEffectEnabledLast) {
  auto m = groups({1});
  for (const char* id : {"a", "b", "c", "d"}) {
    EffectInstance e = effect(id);
    e.enabled = false;
    e.exclusive_group = std::string(id) == "d" ? std::nullopt : std::optional<std::string>("looks");
    m.add_effect(1, e);
  }
  ASSERT_TRUE(m.set_effect_enabled(1, 3, true));
  ASSERT_TRUE(m.set_effect_enabled(1, 0, true));
  EXPECT_EQ(enabled(m), (std::vector<bool>{true, false, false, true}));
  ASSERT_TRUE(m.set_effect_enabled(1, 2, true));
  EXPECT_EQ(enabled(m), (std::vector<bool>{false, false, true, true}));
  m.clear_changed();
  ASSERT_TRUE(m.set_effect_enabled(1, 2, true));
  ASSERT_TRUE(m.set_effect_enabled(1, 1, false));
  EXPECT_FALSE(m.changed());
  ASSERT_TRUE(m.set_effect_enabled(1, 2, false));
  EXPECT_EQ(enabled(m), (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(m.changed());
  EXPECT_FALSE(m.set_effect_enabled(1, 4, true));
}

TEST(OutputGroupEffects, NameOverridesAndExclusiveGroupsAreTrimmedAndBlankMeansNone) {
  auto m = groups({1});
  m.add_effect(1, effect("glow"));
  ASSERT_TRUE(m.set_effect_name_override(1, 0, "  Glow  "));
  EXPECT_EQ(m.groups()[0].effect_chain.effects[0].name_override, "Glow");
  m.clear_changed();
  ASSERT_TRUE(m.set_effect_name_override(1, 0, "\u3000Glow\t"));
  EXPECT_FALSE(m.changed());
  ASSERT_TRUE(m.set_effect_name_override(1, 0, "   "));
  EXPECT_FALSE(m.groups()[0].effect_chain.effects[0].name_override.has_value());
  EXPECT_TRUE(m.changed());

  ASSERT_TRUE(m.set_effect_exclusive_group(1, 0, " looks "));
  EXPECT_EQ(m.groups()[0].effect_chain.effects[0].exclusive_group, "looks");
  ASSERT_TRUE(m.set_effect_exclusive_group(1, 0, std::nullopt));
  EXPECT_FALSE(m.groups()[0].effect_chain.effects[0].exclusive_group.has_value());
  EXPECT_FALSE(m.set_effect_exclusive_group(1, 1, "x"));
  EXPECT_FALSE(m.set_effect_name_override(2, 0, "x"));
}

TEST(OutputGroupEffects, ProjectChainsOfMissingGroupsWaitForAGroupWithTheirId) {
  auto m = groups({1, 2});
  m.add_effect(2, effect("old"));
  DetachedEffects chains;
  chains[1].effects.push_back(effect("one", "builtin-fx-colorize"));
  chains[1].removed_default_effect_presets = {"builtin-fx-strobe", "builtin-fx-colorize"};
  chains[9].effects.push_back(effect("nine"));
  const auto before = m.detached_effects();
  m.set_group_effects(chains);
  EXPECT_EQ(chain_ids(m, 0), Strings{"one"});
  EXPECT_EQ(m.groups()[0].removed_default_effect_presets, Strings{"builtin-fx-strobe"});
  EXPECT_TRUE(m.groups()[0].effect_chain.removed_default_effect_presets.empty());
  EXPECT_TRUE(chain_ids(m, 1).empty());
  ASSERT_EQ(m.detached_effects()->size(), 1u);
  EXPECT_TRUE(before->empty());

  EXPECT_FALSE(m.adopt_detached_effects(2));
  for (std::uint32_t id = 3; id <= 8; ++id) m.add_group();
  const auto published = m.detached_effects();
  ASSERT_EQ(m.add_group(), 9u);
  EXPECT_TRUE(m.adopt_detached_effects(9));
  EXPECT_EQ(chain_ids(m, 8), Strings{"nine"});
  EXPECT_TRUE(m.detached_effects()->empty());
  EXPECT_EQ(published->size(), 1u);  // a published map never changes
  EXPECT_FALSE(m.adopt_detached_effects(9));
}

TEST(OutputGroupEffects, ANewGraphKeepsTheFirstControlOfEachKeyThatFitsIt) {
  using engine::fx::EffectControl;
  engine::graph::NodeGraph graph;
  const auto colorize = graph.add_node(engine::graph::kinds::Colorize{}, {});
  const auto phasor = graph.add_node(engine::graph::kinds::Phasor{}, {});
  ASSERT_TRUE(colorize && phasor);
  constexpr std::uint64_t kMissing = 999;
  auto m = groups({1});
  m.add_effect(1, effect("tint"));

  auto keys_after = [&](std::vector<EffectControl> controls) {
    m.clear_changed();
    EXPECT_TRUE(m.set_effect_graph_and_controls(1, 0, graph, std::move(controls)));
    EXPECT_TRUE(m.changed());
    Strings keys;
    const auto list = m.groups();
    for (const auto& c : list[0].effect_chain.effects[0].controls) keys.push_back(c.key + "@" + c.name);
    return keys;
  };
  EXPECT_EQ(keys_after({EffectControl::new_scalar("k1", "first", *colorize, "mix", 0, 1, 1),
                        EffectControl::new_scalar("k1", "second", *colorize, "mix", 0, 1, 1),
                        EffectControl::new_scalar("k2", "gone", kMissing, "mix", 0, 1, 1)}),
            Strings{"k1@first"});
  EXPECT_EQ(keys_after({EffectControl::new_scalar("k1", "misses", kMissing, "mix", 0, 1, 1),
                        EffectControl::new_scalar("k1", "fits", *colorize, "mix", 0, 1, 1)}),
            Strings{});
  EXPECT_EQ(
      keys_after({EffectControl::new_sync_rate("rate", "on phasor", *phasor, engine::clip::SyncRate::Bpm),
                  EffectControl::new_sync_rate("rate2", "elsewhere", *colorize, engine::clip::SyncRate::Bpm),
                  EffectControl::new_color("tint", "colour on scalar", *colorize, "mix", {1, 1, 1}),
                  EffectControl::new_color("tint2", "colour", *colorize, "color", {1, 1, 1}),
                  EffectControl::new_switch("keep", "switch", *colorize, "preserve_brightness", true)}),
      (Strings{"rate@on phasor", "tint2@colour", "keep@switch"}));
  EXPECT_EQ(m.groups()[0].effect_chain.effects[0].graph(), graph);
  EXPECT_FALSE(m.set_effect_graph_and_controls(1, 1, graph, {}));
}

TEST(OutputGroupEffects, ALaserReadingEnabledEffectFansTheChainOutOverTheGroupsLasers) {
  engine::graph::NodeGraph reads_laser;
  ASSERT_TRUE(reads_laser.add_node(engine::graph::catalog::laser_index(), {}));
  ASSERT_TRUE(reads_laser.is_laser_dependent());
  auto m = groups({1}, {4, 5, 6});
  EffectInstance spread = effect("spread");
  spread.set_graph(reads_laser);
  spread.enabled = false;
  m.add_effect(1, spread);
  EffectInstance plain = effect("plain");
  m.add_effect(1, plain);

  const EnableOverrides none;
  EXPECT_FALSE(m.group_effects_need_laser_fanout(1, none));
  EXPECT_EQ(m.effect_laser_contexts(1, none), std::vector<LaserContext>{LaserContext::whole_group()});
  const EnableOverrides on{{{1, "spread"}, true}};
  EXPECT_TRUE(m.group_effects_need_laser_fanout(1, on));
  const auto contexts = m.effect_laser_contexts(1, on);
  ASSERT_EQ(contexts.size(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(contexts[i].index, i);
    EXPECT_EQ(contexts[i].count, 3u);
  }
  EXPECT_EQ(contexts[0].position, 0.0f);
  EXPECT_EQ(contexts[1].position, 0.5f);
  EXPECT_EQ(contexts[2].position, 1.0f);

  m.set_effect_enabled(1, 0, true);
  EXPECT_TRUE(m.group_effects_need_laser_fanout(1, none));
  EXPECT_FALSE(m.group_effects_need_laser_fanout(1, EnableOverrides{{{1, "spread"}, false}}));
  EXPECT_FALSE(m.group_effects_need_laser_fanout(7, none));
  EXPECT_EQ(LaserContext::member(0, 1).position, 0.0f);
}

}  // namespace output_group_effects_test
}  // namespace quorvexia::runtime::output_group
