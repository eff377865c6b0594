// Clip, grid and layer commands on the show thread: moving, pasting,
// deleting and selecting clips, extracting, adding, copying, deleting,
// moving and converting layers, the clip-edit receipts, and deletion
// leaving nothing of a clip behind.
#include <gtest/gtest.h>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/clip_ids.hpp"
#include "runtime/pipeline/clips/batch.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/handlers/clip_commands.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "support/clip_fakes.hpp"
#include "support/log_capture.hpp"

namespace clip_commands_test {

namespace rt = quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
using C = rt::ClipCommand;
using K = rt::ClipEditStatus::Kind;
using quorvexia::engine::clip::GridCell;

TEST(ClipCommands, MoveOntoATakenCellSwapsAndTheSelectionFollows) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  const auto b = r.place(0, 1);
  r.select(0, 1);  // b is selected
  r.hooks->taken();
  r.send(C::MoveClip{a, 0, 1});
  EXPECT_EQ(r.clip(a).column, 1u);
  EXPECT_EQ(r.clip(b).column, 0u);
  EXPECT_EQ(r.p->selected_cell, (GridCell{0, 0}));  // with b, at a's old cell
  EXPECT_EQ(r.hooks->taken(), std::vector<std::string>{"selection " + std::to_string(b)});

  r.select(0, 1);  // a is selected; moving it takes the selection along
  r.send(C::MoveClip{a, 3, 2});
  EXPECT_EQ(r.p->selected_cell, (GridCell{2, 3}));
  const auto revision = r.p->project_revision;
  r.send(C::MoveClip{a, 3, 2});  // its own cell
  EXPECT_EQ(r.p->project_revision, revision);
  r.send(C::MoveClip{999, 0, 0});
  EXPECT_EQ(r.p->project_revision, revision);
}

TEST(ClipCommands, DeletingTheSelectedClipSelectsTheFirstClipOfTheList) {
  rt::testing::ClipRig r;
  const auto first = r.place(5, 5, 2);
  const auto second = r.place(0, 0);
  const auto third = r.place(0, 1);
  r.select(0, 1);
  r.send(C::DeleteClip{third});
  EXPECT_EQ(r.p->selected_cell, (GridCell{5, 5}));
  EXPECT_EQ(r.p->selected_layer, r.clip(first).layers.front().id);
  r.send(C::DeleteClip{first});
  r.send(C::DeleteClip{second});
  EXPECT_FALSE(r.p->selected_cell);
  EXPECT_FALSE(r.p->selected_layer);
}

TEST(ClipCommands, DeletingAClipRemovesItsCueAssignmentsPlacementsAndGroupClip) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  const auto b = r.place(0, 1);
  auto list = r.p->cues.add_list("Show");
  ASSERT_TRUE(list);
  quorvexia::engine::CueItem item;
  item.group_assignments = {{1, a, false}, {2, b, false}, {3, a, true}};
  r.p->cues.lists[0].items.push_back(item);
  r.p->timeline_clips = {{1, a, 1, 0, 10, 0, 0, {}}, {2, b, 1, 10, 10, 0, 0, {}}};
  r.p->marks = {};
  r.p->marks.cues = false;
  const auto revision = r.p->project_revision;

  r.send(C::DeleteClip{a});
  const auto& kept = r.p->cues.lists[0].items[0].group_assignments;
  ASSERT_EQ(kept.size(), 2u);  // the clear of group 3 stays
  EXPECT_EQ(kept[0].clip_id, b);
  EXPECT_TRUE(r.p->marks.cues);
  EXPECT_EQ(r.p->project_revision, revision + 2);  // the cue change and the command
  ASSERT_EQ(r.p->timeline_clips.size(), 1u);
  EXPECT_EQ(r.p->timeline_clips[0].clip_id, b);

  r.p->marks.cues = false;
  const auto c = r.place(1, 0);
  r.send(C::DeleteClip{c});
  EXPECT_FALSE(r.p->marks.cues);
}

TEST(ClipCommands, AThousandCreateDeleteCyclesLeaveNothingBehind) {
  rt::testing::ClipRig r;
  const auto keep = r.place(0, 0);
  r.p->output.bump_clip_epoch(keep);
  r.select(0, 0);
  const auto clips = r.p->clips.size();
  const auto receipts = r.p->clip_edit_receipts.size();
  const auto timeline = r.p->timeline_clips.size();
  const auto epochs_before = r.p->output.epochs().clip_epoch(keep);
  for (int i = 0; i < 1000; ++i) {
    const auto id = r.place(1, 0, 2);
    r.p->output.bump_clip_epoch(id);
    r.p->timeline_clips.push_back({static_cast<std::uint64_t>(i + 1), id, 1, 0, 1, 0, 0, {}});
    r.gui(C::ExtractLayer{id, r.clip(id).layers[1].id, std::nullopt});
    const auto extracted = r.p->clips.back().id;
    r.gui(C::DeleteClip{id});
    r.gui(C::DeleteClip{extracted});
    EXPECT_EQ(r.p->output.epochs().clip_epoch(id), 0u);
  }
  EXPECT_EQ(r.p->clips.size(), clips);
  EXPECT_EQ(r.p->clip_edit_receipts.size(), receipts);
  EXPECT_EQ(r.p->timeline_clips.size(), timeline);
  EXPECT_EQ(r.hooks->forgotten, 2000u);
  EXPECT_EQ(r.p->output.epochs().clip_epoch(keep), epochs_before);
  EXPECT_LE(r.p->undo_history->undo_steps().size(), rt::UndoHistory::kMaxSteps);
}

TEST(ClipCommands, ExtractLayerTakesTheFirstFreeCellWithinTheGridWidth) {
  rt::testing::ClipRig r;
  const auto source = r.place(0, 3, 2);
  r.place(0, 0);
  r.place(0, 1);
  r.place(0, 2);
  const auto layer = r.clip(source).layers[1];
  r.send(C::ExtractLayer{source, layer.id, 4});
  const auto& extracted = r.p->clips.back();
  EXPECT_EQ((GridCell{extracted.column, extracted.row}), (GridCell{0, 1}));
  ASSERT_EQ(extracted.layers.size(), 1u);
  EXPECT_EQ(extracted.layers.front().id, layer.id);
  EXPECT_EQ(r.clip(source).layers.size(), 1u);
  EXPECT_EQ(r.p->selected_cell, (GridCell{0, 1}));

  // One layer left: nothing to extract; an occupied cell refuses.
  const auto clips = r.p->clips.size();
  r.send(C::ExtractLayer{source, r.clip(source).layers[0].id, 4});
  const auto two = r.place(4, 4, 2);
  r.send(C::ExtractLayerToCell{two, r.clip(two).layers[1].id, 0, 0, 777});
  EXPECT_EQ(r.p->clips.size(), clips + 1);
}

TEST(ClipCommands, NewLayersAreNamedAfterTheirKindAndPosition) {
  struct Case {
    clip::LayerType type;
    clip::InputMode mode;
    const char* name;
  };
  const std::vector<Case> cases = {
      {clip::LayerType::Simple, clip::InputMode::Ndi, "Video Input 3"},
      {clip::LayerType::Simple, clip::InputMode::LaserReceiver, "Laser Receiver 3"},
      {clip::LayerType::NodeGraph, clip::InputMode::Shape, "Layer 3"},
      {clip::LayerType::Mask, clip::InputMode::Shape, "Mask 3"},
  };
  for (const auto& c : cases) {
    rt::testing::ClipRig r;
    const auto id = r.place(0, 0, 2);
    r.select(0, 0);
    r.send(C::AddLayer{id, c.mode, c.type});
    const auto& layers = r.clip(id).layers;
    ASSERT_EQ(layers.size(), 3u) << c.name;
    EXPECT_EQ(layers[2].name, c.name);
    EXPECT_EQ(layers[2].content.layer_type(), c.type);
    EXPECT_EQ(r.p->selected_layer, layers[2].id) << c.name;
  }
}

TEST(ClipCommands, InsertAndMoveLayerStayWithinTheList) {
  rt::testing::ClipRig r;
  const auto id = r.place(0, 0, 2);
  auto layer = [] { return rt::make_box<clip::Layer>(std::move(*clip::Layer::make_default())); };
  r.send(C::InsertLayer{id, 3, layer()});
  EXPECT_EQ(r.clip(id).layers.size(), 2u);
  r.send(C::InsertLayer{id, 2, layer()});
  EXPECT_EQ(r.clip(id).layers.size(), 3u);
  const auto first = r.clip(id).layers[0].id;
  r.send(C::MoveLayer{id, 0, 3});
  EXPECT_EQ(r.clip(id).layers[0].id, first);
  r.send(C::MoveLayer{id, 0, 2});
  EXPECT_EQ(r.clip(id).layers[2].id, first);
}

TEST(ClipCommands, CopiedLayersGetFreeNames) {
  rt::testing::ClipRig r;
  const auto target = r.place(0, 0);
  const auto source = r.place(0, 1, 2);
  auto& t = r.p->clips[0];
  t.layers.make_mut()[0].name = "Spiral";
  auto& s = r.p->clips[1];
  s.layers.make_mut()[0].name = "Spiral";
  s.layers.make_mut()[1].name = "Spiral 2";
  r.send(C::AddClipAsLayers{target, source});
  const auto& layers = r.clip(target).layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[1].name, "Spiral 2");
  EXPECT_EQ(layers[2].name, "Spiral 3");
  EXPECT_NE(layers[1].id, r.clip(source).layers[0].id);

  const auto revision = r.p->project_revision;
  r.send(C::AddClipAsLayers{target, target});
  EXPECT_EQ(r.p->project_revision, revision);
}

TEST(ClipCommands, DeletingLayers) {
  rt::testing::ClipRig r;
  const auto single = r.place(0, 0);
  r.send(C::DeleteLayer{single, r.clip(single).layers[0].id});
  EXPECT_EQ(r.p->find_clip(single), nullptr);

  const auto id = r.place(1, 0, 3);
  r.p->clips.back().layers.make_mut()[1].visible = false;
  r.select(1, 0);
  r.send(C::SelectLayer{id, r.clip(id).layers[2].id});
  const auto hidden = r.clip(id).layers[1].id;
  r.send(C::DeleteLayer{id, r.clip(id).layers[2].id});
  EXPECT_EQ(r.p->selected_layer, r.clip(id).layers[0].id);
  r.p->clips.back().layers.make_mut()[0].visible = false;
  r.send(C::SelectLayer{id, r.clip(id).layers[0].id});
  r.send(C::DeleteLayer{id, r.clip(id).layers[0].id});
  EXPECT_EQ(r.p->selected_layer, hidden);  // no visible layer: the first
}

TEST(ClipCommands, ConvertingLayers) {
  rt::testing::ClipRig r;
  const auto id = r.place(0, 0);
  r.send(C::AddLayer{id, clip::InputMode::Shape, clip::LayerType::NodeGraph});
  const auto graph_layer = r.clip(id).layers[1].id;
  const auto revision = r.p->project_revision;
  r.send(C::ConvertLayer{id, graph_layer, false});
  EXPECT_EQ(r.p->project_revision, revision);

  const auto simple = r.clip(id).layers[0];
  r.send(C::ConvertLayer{id, simple.id, false});
  const auto& layers = r.clip(id).layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].id, simple.id);
  EXPECT_FALSE(layers[0].visible);
  EXPECT_EQ(layers[1].name, simple.name + " (Graph)");
  EXPECT_EQ(layers[1].content.layer_type(), clip::LayerType::NodeGraph);
  EXPECT_EQ(r.p->selected_layer, layers[1].id);

  r.send(C::ConvertLayer{id, simple.id, true});
  EXPECT_EQ(r.clip(id).layers[0].id, simple.id);
  EXPECT_EQ(r.clip(id).layers[0].content.layer_type(), clip::LayerType::NodeGraph);

  // Not rendered yet: nothing to bake.
  const auto count = r.clip(id).layers.size();
  r.send(C::ConvertLayerToDraw{id, simple.id});
  EXPECT_EQ(r.clip(id).layers.size(), count);
  r.hooks->points = std::vector<quorvexia::engine::vectorizer::Point>{
      {1, 255, 0, 0, 0.0f, 0.0f}, {1, 255, 0, 0, 0.5f, 0.0f}, {1, 255, 0, 0, 0.5f, 0.5f}};
  r.send(C::ConvertLayerToDraw{id, simple.id});
  ASSERT_EQ(r.clip(id).layers.size(), count + 1);
  EXPECT_EQ(r.clip(id).layers[1].name, simple.name + " (Draw)");
}

TEST(ClipCommands, PasteReplaceAndFocus) {
  rt::testing::ClipRig r;
  const auto a = r.place(0, 0);
  auto copy = r.clip(a);
  copy.id = 4242;
  {
    rt::testing::LogCapture log;
    r.send(C::PasteClip{copy});
    EXPECT_EQ(log.count("Clip already exists at row 0, column 0, cannot paste"), 1u);
  }
  EXPECT_EQ(r.p->clips.size(), 1u);
  copy.column = 2;
  r.send(C::PasteClip{copy});
  EXPECT_EQ(r.p->clips.size(), 2u);
  EXPECT_EQ(r.p->selected_cell, (GridCell{2, 0}));

  auto replacement = r.clip(4242);
  replacement.column = 9;
  replacement.layers.make_mut()[0].name = "Replaced";
  r.send(C::ReplaceClip{replacement, 7});
  EXPECT_EQ(r.clip(4242).column, 2u);
  EXPECT_EQ(r.clip(4242).layers[0].name, "Replaced");
  EXPECT_EQ(r.p->clip_edit_receipts.back().status.kind, K::Applied);

  auto external = rt::make_box<clip::Clip>(r.clip(a));
  r.send(C::FocusExternalClip{std::move(external)});
  EXPECT_EQ(r.p->focused_clip_id, a);
  EXPECT_TRUE(r.p->external_focus_clip);
  r.send(C::FocusClip{std::nullopt});
  EXPECT_FALSE(r.p->focused_clip_id);
  EXPECT_FALSE(r.p->external_focus_clip);
}

TEST(ClipCommands, EditBatchesAreValidatedBeforeTheClipIsLookedUp) {
  rt::testing::ClipRig r;
  const auto write = rt::ClipEdit{clip::ClipEdit::WriteParam{
      clip::LayerScope::all(),
      clip::WriteTarget::component(clip::ComponentOwner::Color, clip::ParameterType{}), 0.5f}};
  struct Case {
    const char* name;
    std::size_t edits;
    K kind;
  };
  for (const auto& c : std::vector<Case>{{"empty", 0, K::EmptyBatch},
                                         {"257", 257, K::BatchTooLarge},
                                         {"missing clip", 1, K::ClipNotFound}}) {
    r.send(C::ApplyClipEdits{999, std::vector<rt::ClipEdit>(c.edits, write), 11});
    ASSERT_FALSE(r.p->clip_edit_receipts.empty()) << c.name;
    EXPECT_EQ(r.p->clip_edit_receipts.back().status.kind, c.kind) << c.name;
    EXPECT_EQ(r.p->clip_edit_receipts.back().token, 11u) << c.name;
  }
}

TEST(ClipCommands, ReceiptQueue) {
  rt::testing::ClipRig r;
  r.p->marks.clip_edit_receipts = false;
  rt::record_clip_edit_receipt(*r.p, rt::ClipEditReceipt{{}, {}, 0, 0});
  EXPECT_TRUE(r.p->clip_edit_receipts.empty());
  EXPECT_FALSE(r.p->marks.clip_edit_receipts);
  for (std::uint64_t t = 1; t <= 4097; ++t)
    rt::record_clip_edit_receipt(*r.p, rt::ClipEditReceipt{{}, {}, 0, t});
  EXPECT_EQ(r.p->clip_edit_receipts.size(), 4096u);
  EXPECT_EQ(r.p->clip_edit_receipts.front().token, 2u);
  EXPECT_TRUE(r.p->marks.clip_edit_receipts);
}

TEST(ClipCommands, SelectionFeedback) {
  rt::testing::ClipRig r;
  const auto id = r.place(0, 0, 2);
  for (auto& l : r.p->clips[0].layers.make_mut()) l.visible = false;
  r.hooks->taken();
  r.select(0, 0);
  EXPECT_EQ(r.p->selected_layer, r.clip(id).layers[0].id);  // all hidden: the first
  EXPECT_EQ(r.hooks->taken().size(), 2u);                   // selection and clip feedback
  r.select(0, 0);
  EXPECT_TRUE(r.hooks->taken().empty());
  r.select(3, 3);
  EXPECT_FALSE(r.p->selected_layer);
  EXPECT_EQ(r.hooks->taken(), std::vector<std::string>{"selection none"});
  r.p->applying_undo = true;
  r.select(0, 0);
  EXPECT_TRUE(r.hooks->taken().empty());
}

TEST(ClipCommands, ClipAndLayerIdsThatRunOutRefuseTheCommand) {
  rt::testing::ClipRig r;
  const auto id = r.place(0, 0, 2);
  const auto saved = clip::peek_next_clip_id();
  clip::set_next_clip_id_for_testing(std::numeric_limits<std::uint64_t>::max());
  r.send(C::AddLayer{id, clip::InputMode::Shape, clip::LayerType::Simple});
  r.send(C::ExtractLayer{id, r.clip(id).layers[1].id, std::nullopt});
  clip::set_next_clip_id_for_testing(saved);
  EXPECT_EQ(r.clip(id).layers.size(), 2u);
  EXPECT_EQ(r.p->clips.size(), 1u);
}

}  // namespace clip_commands_test

namespace clip_commands_test {

TEST(ClipIdentity, ClipsWithRepeatedModulatorIdsAreLeftOutAndCountersOnlyGrow) {
  auto good = rt::testing::clip_at(1, 0, 0);
  auto bad = rt::testing::clip_at(2, 0, 1);
  bad.modulation.modulators = {clip::Modulator::new_noise(3), clip::Modulator::new_noise(3)};
  rt::PipelineConfig config;
  config.clips = {good, bad};
  rt::testing::PipelineRig rig;
  rt::testing::LogCapture log;
  auto p = rig.build(std::move(config));
  ASSERT_EQ(p->clips.size(), 1u);
  EXPECT_EQ(log.count("Rejected clip 2 with invalid modulation identities"), 1u);

  // An older copy of a clip that had reached modulator id 9 continues past it.
  auto later = good;
  later.modulation.modulators = {clip::Modulator::new_noise(9)};
  rt::observe_clip(p->clip_identities, later);
  auto older = good;
  ASSERT_TRUE(rt::prepare_clip(p->clip_identities, older));
  EXPECT_GE(older.modulation.next_modulator_id, 10u);
  EXPECT_GE(older.modulation.next_routing_id, 1u);
}

}  // namespace clip_commands_test
