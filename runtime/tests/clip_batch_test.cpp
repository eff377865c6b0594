// Clip-edit batches: admission, edit-by-edit application of the clip model's
// edits and the status the outcomes make.
#include <gtest/gtest.h>

#include "engine/clip/macros/macros.hpp"
#include "runtime/pipeline/clips/batch.hpp"
#include "support/pipeline_fakes.hpp"

namespace clip_batch_test {

namespace clip = quorvexia::engine::clip;
using quorvexia::runtime::ClipEdit;
using quorvexia::runtime::ClipEditError;
using quorvexia::runtime::ClipEditStatus;
using K = quorvexia::runtime::ClipEditStatus::Kind;
using quorvexia::runtime::apply_clip_edit_batch_to_clip;
using P = clip::ParameterType;

// The clip's first layer's horizontal scale.
ClipEdit write_scale(std::uint64_t layer_id, float value) {
  return ClipEdit::WriteParam{clip::LayerScope::specific(layer_id),
                              clip::WriteTarget::component(clip::ComponentOwner::Transform, P::ScaleX),
                              value};
}
// Refused: no layer has this id.
ClipEdit missing_layer() {
  return ClipEdit::Layer{999999, clip::LayerEdit{clip::LayerEdit::SetVisibility{false}}};
}
ClipEdit add_noise() {
  return ClipEdit::Modulation{
      clip::ModulationEdit{clip::ModulationEdit::AddModulator{{clip::NoiseParams{}}}}};
}
ClipEdit add_node() {
  return ClipEdit::Graph{1,
                         clip::GraphEdit{clip::GraphEdit::AddNode{quorvexia::engine::graph::NodeKind{}, {}}}};
}
ClipEdit patch_routing() {
  return ClipEdit::Modulation{clip::ModulationEdit{clip::ModulationEdit::RemoveRouting{7}}};
}
ClipEdit macro_value(std::size_t link, float value) {
  return ClipEdit::Macro{link, clip::MacroEdit{clip::MacroEdit::SetValue{value}}};
}

struct Fixture {
  clip::Clip clip = quorvexia::runtime::testing::clip_at(1, 0, 0);
  std::uint64_t layer = clip.layers[0].id;
  float scale() const { return clip.layers[0].content.common().output.scale_x; }
};

TEST(ClipBatch, AdmissionRules) {
  const std::uint64_t layer = Fixture{}.layer;
  struct Case {
    const char* name;
    std::vector<ClipEdit> edits;
    K kind;
  };
  const std::vector<Case> cases = {
      {"empty", {}, K::EmptyBatch},
      {"256 writes", std::vector<ClipEdit>(256, write_scale(layer, 1)), K::Applied},
      {"257 writes", std::vector<ClipEdit>(257, write_scale(layer, 1)), K::BatchTooLarge},
      {"one structural and writes", {add_noise(), write_scale(layer, 1), write_scale(layer, 2)}, K::Applied},
      {"modulator and node", {add_node(), add_noise()}, K::TooManyStructuralEdits},
      {"routing removal is not structural", {patch_routing(), add_node()}, K::Applied},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quorvexia::runtime::validate_clip_edit_batch(c.edits).kind, c.kind) << c.name;
}

TEST(ClipBatch, ARefusedBatchLeavesTheClipUntouched) {
  Fixture f;
  const float before = f.scale();
  const auto result =
      apply_clip_edit_batch_to_clip(f.clip, std::vector<ClipEdit>(257, write_scale(f.layer, 1.5f)));
  EXPECT_EQ(result.status.kind, K::BatchTooLarge);
  EXPECT_EQ(result.applied, 0u);
  EXPECT_EQ(f.scale(), before);
  const auto full =
      apply_clip_edit_batch_to_clip(f.clip, std::vector<ClipEdit>(256, write_scale(f.layer, 1.5f)));
  EXPECT_EQ(full.status.kind, K::Applied);
  EXPECT_EQ(full.applied, 256u);
  EXPECT_EQ(f.scale(), 1.5f);
  EXPECT_TRUE(full.receipt(4).applied.empty());
}

TEST(ClipBatch, FailuresDoNotAbortTheBatch) {
  Fixture f;
  const auto partial = apply_clip_edit_batch_to_clip(
      f.clip, std::vector<ClipEdit>{missing_layer(), write_scale(f.layer, 0.5f)});
  EXPECT_EQ(partial.status, (ClipEditStatus{K::PartiallyApplied, std::nullopt}));
  EXPECT_EQ(f.scale(), 0.5f);

  const auto failed = apply_clip_edit_batch_to_clip(
      f.clip, std::vector<ClipEdit>{missing_layer(), add_node(), macro_value(9, 0.5f)});
  EXPECT_EQ(failed.status.kind, K::EditFailed);
  EXPECT_EQ(failed.status.error, ClipEditError{ClipEditError::LayerNotFound{}});
  EXPECT_EQ(failed.failed_index, 0u);
  const auto receipt = failed.receipt(8);
  EXPECT_EQ(receipt.token, 8u);
  EXPECT_EQ(receipt.failed_index, 0u);
  EXPECT_EQ(receipt.status, failed.status);
}

TEST(ClipBatch, CreatedIdsAndModulatorTypesInBatchOrder) {
  Fixture f;
  const auto result =
      apply_clip_edit_batch_to_clip(f.clip, std::vector<ClipEdit>{add_noise(), write_scale(f.layer, 1)});
  ASSERT_EQ(result.status.kind, K::Applied);
  ASSERT_EQ(f.clip.modulation.modulators.size(), 1u);
  EXPECT_EQ(result.created, std::vector<std::uint64_t>{f.clip.modulation.modulators[0].id});
  EXPECT_EQ(result.added_modulator_types,
            std::vector<std::uint8_t>{static_cast<std::uint8_t>(clip::ModulatorType::Noise)});
  EXPECT_EQ(result.receipt(1).applied, result.created);
}

TEST(ClipBatch, LinksFollowDirectWritesButNotMacroEdits) {
  // Link 0 drives the scale alone (range 0 to 2); its knob is left out of
  // step with the scale so a sync shows.
  Fixture f;
  f.clip.macros.links[0].params = {clip::MacroParam{
      clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Transform), P::ScaleX),
      {0.0f, 2.0f},
      false,
      f.layer,
      false}};
  f.clip.macros.links[0].value = 0.9f;

  auto r = apply_clip_edit_batch_to_clip(f.clip, std::vector<ClipEdit>{macro_value(1, 0.3f)});
  ASSERT_EQ(r.status.kind, K::Applied);
  EXPECT_EQ(f.clip.macros.links[1].value, 0.3f);
  EXPECT_EQ(f.clip.macros.links[0].value, 0.9f);  // no sync after a macro edit

  r = apply_clip_edit_batch_to_clip(f.clip, std::vector<ClipEdit>{write_scale(f.layer, 0.5f)});
  ASSERT_EQ(r.status.kind, K::Applied);
  EXPECT_EQ(f.clip.macros.links[0].value, 0.25f);
}

}  // namespace clip_batch_test
