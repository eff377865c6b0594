// Output group records, their JSON form and the manager's edits, creations
// and undo snapshots.
#include <gtest/gtest.h>

#include "engine/json/record.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {
namespace output_group_test {

OutputGroup group(std::uint32_t id, std::vector<std::uint32_t> lasers = {}) {
  OutputGroup g;
  g.id = id;
  g.name = "G";
  g.laser_ids = std::move(lasers);
  return g;
}

TEST(OutputGroupManager, CleansStoredGroupsAgainstTheSetup) {
  OutputGroup a = group(2, {3, 1, 3, 9});
  a.opacity = 1.7f;
  a.removed_default_effect_presets = {"builtin-fx-colorize", "x", "builtin-fx-colorize", "builtin-fx-strobe"};
  OutputGroup b = group(7, {1});
  b.opacity = -0.2f;
  b.removed_default_effect_presets = {"builtin-fx-colorize", "builtin-fx-strobe"};
  EffectInstance strobe;
  strobe.id = "fx-5";
  strobe.source_preset = "builtin-fx-strobe";
  b.effect_chain.effects.push_back(strobe);
  auto manager = OutputGroupManager::from_groups({a, b}, {1, 3});
  auto groups = manager.groups();
  EXPECT_EQ(groups[0].laser_ids, (std::vector<std::uint32_t>{3, 1}));
  EXPECT_EQ(groups[0].opacity, 1.0f);
  EXPECT_EQ(groups[0].removed_default_effect_presets,
            (std::vector<std::string>{"builtin-fx-colorize", "builtin-fx-strobe"}));
  EXPECT_EQ(groups[1].opacity, 0.0f);
  EXPECT_EQ(groups[1].removed_default_effect_presets, (std::vector<std::string>{"builtin-fx-colorize"}));
  EXPECT_EQ(manager.add_group(), 8u);
  EXPECT_FALSE(OutputGroupManager::from_groups({a}, {}).groups()[0].laser_ids.size());

  OutputGroupManager empty = OutputGroupManager::from_groups({}, {});
  EXPECT_EQ(empty.add_group(), 1u);
  EXPECT_EQ(empty.groups()[0].name, "Output 1");
  EXPECT_EQ(empty.groups()[0].opacity, 1.0f);
  EXPECT_TRUE(empty.changed());
}

TEST(OutputGroupManager, MembershipEditsAndRemoval) {
  auto manager = OutputGroupManager::from_groups({group(1)}, {1, 2});
  EXPECT_TRUE(manager.add_laser(1, 2));
  EXPECT_TRUE(manager.add_laser(1, 2));
  EXPECT_EQ(manager.groups()[0].laser_ids, (std::vector<std::uint32_t>{2}));
  EXPECT_FALSE(manager.add_laser(9, 2));
  manager.clear_changed();
  EXPECT_TRUE(manager.remove_laser(1, 5));
  EXPECT_FALSE(manager.changed());
  EXPECT_TRUE(manager.remove_laser(1, 2));
  EXPECT_TRUE(manager.changed());

  manager.set_preview_override(PreviewOverride{1, 77, 1});
  ASSERT_TRUE(manager.set_group_clip_with_fade_source(1, 5, 0, 0, FadeSource::Direct));
  ASSERT_TRUE(manager.set_group_clip_with_fade_source(1, 6, 3, 4, FadeSource::Direct));
  manager.set_timeline_transition(1, ActiveTransition{5, 0.5f, engine::BlendMode::Wipe});
  EXPECT_TRUE(manager.remove_group(1));
  EXPECT_FALSE(manager.preview_override().has_value());
  EXPECT_FALSE(manager.group_visible_clip_id(1).has_value());
  EXPECT_FALSE(manager.opacity_tween(1).has_value());
  EXPECT_FALSE(manager.pending_install(1).has_value());
  EXPECT_FALSE(manager.group_transition(1).has_value());
  EXPECT_FALSE(manager.remove_group(1));
}

TEST(OutputGroupManager, KeepsTheNewest64CreationsAndRestoresUndo) {
  auto manager = OutputGroupManager::from_groups({group(1)}, {});
  auto before = manager.created_groups();
  manager.record_creation(0, 1);
  for (std::uint64_t token = 1; token <= 65; ++token) manager.record_creation(token, 1);
  ASSERT_EQ(manager.created_groups()->size(), 64u);
  EXPECT_EQ(manager.created_groups()->front().first, 2u);
  EXPECT_TRUE(before->empty());  // a published list never changes

  for (std::uint64_t clip = 1; clip <= 11; ++clip)
    manager.set_group_clip_with_fade_source(1, clip, 0, 0, FadeSource::Direct);
  ASSERT_EQ(manager.assignment_sequence(), 12u);
  OutputGroupUndoState state{1, Assignment{40, 9}, {}};
  state.chain.removed_default_effect_presets = {"builtin-fx-strobe", "nonsense"};
  manager.restore_undo_snapshot(state);
  EXPECT_EQ(manager.assignment_sequence(), 41u);
  EXPECT_EQ(manager.assignment(1), (Assignment{40, 9}));
  EXPECT_EQ(manager.groups()[0].removed_default_effect_presets,
            (std::vector<std::string>{"builtin-fx-strobe"}));
  EXPECT_TRUE(manager.groups()[0].effect_chain.removed_default_effect_presets.empty());
  auto snapshot = manager.undo_snapshot_group(1);
  EXPECT_EQ(snapshot.chain.removed_default_effect_presets, (std::vector<std::string>{"builtin-fx-strobe"}));
  EXPECT_TRUE(manager.undo_snapshot_group(5).chain.effects.empty());
}

TEST(OutputGroupJson, ReadsDefaultsAndWritesSuppressionsOnlyWhenPresent) {
  auto read = engine::json::from_text<OutputGroup>(R"({"id": 3, "name": "Left", "laser_ids": [1, 2]})");
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->opacity, 1.0f);
  EXPECT_EQ(read->laser_ids, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(engine::json::to_json_text(*read), R"({"id":3,"name":"Left","laser_ids":[1,2],"opacity":1.0})");

  auto missing = engine::json::from_text<OutputGroup>(R"({"id": 3})");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "missing field `name`");
  auto twice = engine::json::from_text<OutputGroup>(R"({"id": 3, "name": "a", "name": "b"})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().message, "duplicate field `name`");

  auto array = engine::json::from_text<OutputGroup>(R"([4, "Right", [7], 0.5, ["builtin-fx-strobe"]])");
  ASSERT_TRUE(array.has_value()) << array.error().message;
  EXPECT_EQ(array->opacity, 0.5f);
  EXPECT_EQ(
      engine::json::to_json_text(*array),
      R"({"id":4,"name":"Right","laser_ids":[7],"opacity":0.5,"removed_default_effect_presets":["builtin-fx-strobe"]})");
}

}  // namespace output_group_test
}  // namespace quorvexia::runtime::output_group
