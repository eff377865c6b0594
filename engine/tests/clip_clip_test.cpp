#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/clip_ids.hpp"
#include "engine/json/record.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_clip_test {

namespace json = quorvexia::engine::json;
using quorvexia::engine::clip::Clip;
using quorvexia::engine::clip::ClipMove;
using quorvexia::engine::clip::ClipVideoSource;
using quorvexia::engine::clip::draw_clip_id;
using quorvexia::engine::clip::find_empty_slot;
using quorvexia::engine::clip::GridCell;
using quorvexia::engine::clip::init_clip_id_counter;
using quorvexia::engine::clip::InputMode;
using quorvexia::engine::clip::Layer;
using quorvexia::engine::clip::LayerList;
using quorvexia::engine::clip::Modulator;
using quorvexia::engine::clip::NdiSettings;
using quorvexia::engine::clip::OwnerKind;
using quorvexia::engine::clip::ParameterOwner;
using quorvexia::engine::clip::ParameterType;
using quorvexia::engine::clip::peek_next_clip_id;
using quorvexia::engine::clip::redistribute_clips;
using quorvexia::engine::clip::set_next_clip_id_for_testing;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

Clip at(std::uint64_t id, std::uint64_t column, std::uint64_t row) {
  Clip c;
  c.id = id;
  c.column = column;
  c.row = row;
  return c;
}

// ---- grid ----

TEST(ClipGrid, FindEmptySlot) {
  const std::vector<Clip> row0 = {at(1, 0, 0), at(2, 1, 0), at(3, 2, 0), at(4, 3, 0)};
  EXPECT_EQ(find_empty_slot({}, std::nullopt, std::nullopt), (GridCell{0, 0}));
  EXPECT_EQ(find_empty_slot({}, std::nullopt, 4), (GridCell{0, 0}));
  EXPECT_EQ(find_empty_slot(row0, std::nullopt, 4), (GridCell{0, 1}));
  EXPECT_EQ(find_empty_slot(row0, 4, 4), (GridCell{0, 1}));
  EXPECT_EQ(find_empty_slot(row0, 999, 4), (GridCell{0, 1}));  // unknown near: from (0, 0)
  std::vector<Clip> taken = row0;
  taken.push_back(at(5, 0, 1));
  EXPECT_EQ(find_empty_slot(taken, 4, 4), (GridCell{1, 1}));
  const std::vector<Clip> column0 = {at(1, 0, 0), at(2, 0, 1)};
  EXPECT_EQ(find_empty_slot(column0, std::nullopt, std::nullopt), (GridCell{1, 0}));
}

// A full block of columns 0-99 up to the last used row gives the first cell
// of the next row, which is free, rather than an occupied cell.
TEST(ClipGrid, AFullUnlimitedBlockGivesTheNextRow) {
  std::vector<Clip> clips;
  for (std::uint64_t col = 0; col < 100; ++col)
    for (std::uint64_t row = 0; row <= 2; ++row) clips.push_back(at(col * 3 + row + 1, col, row));
  EXPECT_EQ(find_empty_slot(clips, std::nullopt, std::nullopt), (GridCell{0, 3}));
}

TEST(ClipGrid, RedistributeClips) {
  std::vector<Clip> clips = {at(10, 0, 0), at(11, 3, 0), at(12, 2, 1)};
  EXPECT_EQ(redistribute_clips(clips, 2), (std::vector<ClipMove>{{11, 1, 0}, {12, 0, 1}}));
  EXPECT_EQ(clips[1].column, 1u);
  EXPECT_EQ(clips[2].row, 1u);

  std::vector<Clip> inside = {at(1, 0, 0), at(2, 1, 3)};
  EXPECT_TRUE(redistribute_clips(inside, std::nullopt).empty());
  EXPECT_TRUE(redistribute_clips(inside, 2).empty());
  EXPECT_EQ(inside[1].column, 1u);
  std::vector<Clip> edge = {at(1, 2, 0)};
  EXPECT_EQ(redistribute_clips(edge, 2), (std::vector<ClipMove>{{1, 0, 0}}));
}

// ---- ids ----

// Restores the id counter after a test that moves it.
class ClipIds : public testing::Test {
 protected:
  void SetUp() override { saved_ = peek_next_clip_id(); }
  void TearDown() override {
    const std::uint64_t now = peek_next_clip_id();
    set_next_clip_id_for_testing(now == kMax ? saved_ : std::max(saved_, now));
  }
  std::uint64_t saved_ = 0;
};

TEST_F(ClipIds, InitMovesTheCounterPastEveryLoadedId) {
  std::vector<Clip> clips = {at(4, 0, 0), at(7, 1, 0)};
  Layer l5, l12;
  l5.id = 5;
  l12.id = 12;
  clips[0].layers = LayerList({l5});
  clips[1].layers = LayerList({l12});
  set_next_clip_id_for_testing(3);
  testing::internal::CaptureStderr();
  init_clip_id_counter(clips);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(peek_next_clip_id(), 13u);
  EXPECT_NE(log.find("Initialized clip ID counter to 13 (max existing ID: 12)"), std::string::npos) << log;

  set_next_clip_id_for_testing(20);
  testing::internal::CaptureStderr();
  init_clip_id_counter(clips);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(peek_next_clip_id(), 20u);
}

TEST_F(ClipIds, ANewClipDrawsItsIdBeforeItsLayers) {
  const std::uint64_t next = peek_next_clip_id();
  const auto clip = Clip::make_default();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->id, next);
  EXPECT_EQ(clip->layers.front().id, next + 1);
}

// The last id is never handed out and the counter never wraps around.
TEST_F(ClipIds, TheCounterSaturates) {
  set_next_clip_id_for_testing(kMax - 1);
  EXPECT_EQ(draw_clip_id(), kMax - 1);
  EXPECT_EQ(draw_clip_id().error(), "no clip or layer id left");
  EXPECT_EQ(Clip::make_default().error(), "no clip or layer id left");
  EXPECT_EQ(Layer::new_mask("M").error(), "no clip or layer id left");

  set_next_clip_id_for_testing(5);
  std::vector<Clip> loaded = {at(kMax, 0, 0)};
  testing::internal::CaptureStderr();
  init_clip_id_counter(loaded);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(peek_next_clip_id(), kMax);
  EXPECT_FALSE(draw_clip_id());
  EXPECT_EQ(quorvexia::engine::test::read_error<Clip>("{}"), "no clip or layer id left");
}

// ---- record ----

TEST(ClipRecord, DefaultsAndConstructors) {
  const auto clip = Clip::make_default();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->layers.size(), 1u);
  EXPECT_EQ(clip->collapsed_boards.size(), 6u);
  EXPECT_EQ(clip->macros.links[3].value, 0.5f);
  const auto a = Layer::make_default();
  const auto b = Layer::make_default();
  EXPECT_NE(a->id, b->id);
  EXPECT_EQ(a->name, "Layer 1");
  EXPECT_TRUE(a->visible);
  EXPECT_EQ(a->opacity, 1.0f);
  EXPECT_EQ(a->collapsed_boards,
            (quorvexia::engine::clip::BoardSet{"camera", "duplicator", "macros", "output"}));
  const auto text = Layer::new_simple("Words", InputMode::Text);
  EXPECT_EQ(text->name, "Words");
  EXPECT_EQ(text->content.common().input_mode(), InputMode::Text);
  EXPECT_EQ(Clip::new_at_column(5)->column, 5u);
}

TEST(ClipRecord, SlotIndicator) {
  Clip clip = *Clip::make_default();
  EXPECT_EQ(clip.slot_indicator(), "S");
  clip.layers = LayerList({*Layer::new_simple("T", InputMode::Text)});
  EXPECT_EQ(clip.slot_indicator(), "T");
  clip.layers = LayerList({*Layer::new_node_graph("G")});
  EXPECT_EQ(clip.slot_indicator(), "N");
  clip.layers = LayerList({*Layer::new_mask("M")});
  EXPECT_EQ(clip.slot_indicator(), "M");
  clip.layers = LayerList(std::vector<Layer>(12));
  EXPECT_EQ(clip.slot_indicator(), "12");
  clip.layers = LayerList(std::vector<Layer>{});
  EXPECT_EQ(clip.slot_indicator(), "");
}

TEST(ClipRecord, VideoSourcePrefersSpout) {
  Clip clip = *Clip::make_default();
  EXPECT_EQ(clip.video_source(), std::nullopt);
  auto& common = clip.layer_content_mut()->common_mut();
  common.set_input_mode(InputMode::Ndi);
  EXPECT_EQ(clip.video_source(), std::nullopt);
  auto* ndi = common.source.get_if<NdiSettings>();
  ndi->ndi_source = "cam";
  ndi->spout_source = "sp";
  EXPECT_EQ(clip.video_source(), (ClipVideoSource{ClipVideoSource::Kind::Spout, "sp"}));
}

// Clips are made with a layer, but code can build an empty list: every
// first-layer accessor answers "nothing" instead of reading past it.
TEST(ClipRecord, AClipWithoutLayersHasNoSourceContentOrLabel) {
  Clip clip = *Clip::make_default();
  const std::uint64_t old_layer = clip.layers.front().id;
  clip.layers = LayerList(std::vector<Layer>{});
  EXPECT_EQ(clip.video_source(), std::nullopt);
  EXPECT_EQ(clip.slot_indicator(), "");
  EXPECT_EQ(clip.layer_content_or_first(std::nullopt), nullptr);
  EXPECT_EQ(clip.layer_content_or_first(old_layer), nullptr);
  EXPECT_EQ(clip.layer_content_mut(), nullptr);
  EXPECT_TRUE(clip.layers.empty());
}

// Copies share the layer list until one side changes it.
TEST(ClipRecord, CopiesShareLayersUntilChanged) {
  Clip original = *Clip::make_default();
  Clip copy = original;
  EXPECT_TRUE(copy.layers.shares_with(original.layers));
  copy.layers.make_mut().front().name = "Renamed";
  EXPECT_FALSE(copy.layers.shares_with(original.layers));
  EXPECT_EQ(original.layers.front().name, "Layer 1");
  EXPECT_EQ(copy.layers.front().id, original.layers.front().id);
  EXPECT_TRUE(LayerList(std::vector<Layer>{}).empty());
}

TEST(ClipRecord, LayerContentOrFirstAndOutputParamDriven) {
  Clip clip = *Clip::make_default();
  const auto graph = Layer::new_node_graph("G");
  clip.layers.make_mut().push_back(*graph);
  EXPECT_EQ(clip.layer_content_or_first(graph->id), &clip.layers[1].content);
  EXPECT_EQ(clip.layer_content_or_first(987654321), &clip.layers[0].content);
  EXPECT_EQ(clip.layer_content_or_first(std::nullopt), &clip.layers[0].content);

  const std::uint64_t first = clip.layers[0].id;
  EXPECT_FALSE(clip.output_param_driven(first, ParameterType::ShiftX));
  auto routing = clip.modulation.try_add_routing(
      1, {ParameterOwner::of(OwnerKind::Transform), ParameterType::ShiftX}, first, 0.5f);
  ASSERT_TRUE(routing);
  EXPECT_TRUE(clip.output_param_driven(first, ParameterType::ShiftX));
  EXPECT_FALSE(clip.output_param_driven(graph->id, ParameterType::ShiftX));
}

TEST(ClipRecord, TryEnsureStableIds) {
  Clip clip = *Clip::make_default();
  clip.modulation.modulators = {Modulator::new_oscillator(3), Modulator::new_noise(3)};
  const auto before = clip.modulation;
  const auto dup = clip.try_ensure_stable_ids();
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().debug_string(), "DuplicateModulatorId(3)");
  EXPECT_EQ(clip.modulation, before);

  clip.modulation.modulators = {Modulator::new_oscillator(2), Modulator::new_noise(9)};
  clip.modulation.next_modulator_id = 4;
  ASSERT_TRUE(clip.try_ensure_stable_ids());
  EXPECT_EQ(clip.modulation.next_modulator_id, 10u);
}

}  // namespace clip_clip_test
