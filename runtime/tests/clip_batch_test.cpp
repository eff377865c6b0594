// Clip-edit batches: admission, edit-by-edit application and the status the
// outcomes make.
#include <gtest/gtest.h>

#include "runtime/pipeline/clip_batch.hpp"
#include "support/pipeline_fakes.hpp"

namespace clip_batch_test {

using quorvexia::runtime::ClipEdit;
using quorvexia::runtime::ClipEditError;
using quorvexia::runtime::ClipEditOutcome;
using quorvexia::runtime::ClipEditStatus;
using K = quorvexia::runtime::ClipEditStatus::Kind;

// Applies edits to a clip's row: value 0 fails, others add their value and
// report it as created when the edit is structural.
struct RowApplier : quorvexia::runtime::ClipEditApplier {
  std::expected<ClipEditOutcome, ClipEditError> apply(quorvexia::engine::clip::Clip& clip,
                                                      const ClipEdit& edit) override {
    if (edit.value == 0) return std::unexpected(ClipEditError{3, "target rejected"});
    clip.row += edit.value;
    ClipEditOutcome out;
    if (quorvexia::runtime::is_structural(edit)) out.created = 1000 + edit.value;
    return out;
  }
  void sync_single_param_links(quorvexia::engine::clip::Clip&, const ClipEdit&) override { ++syncs; }
  int syncs = 0;
};

ClipEdit write(std::uint64_t value) { return ClipEdit{0, 0, value}; }

TEST(ClipBatch, AdmissionRules) {
  struct Case {
    const char* name;
    std::vector<ClipEdit> edits;
    K kind;
  };
  const std::vector<Case> cases = {
      {"empty", {}, K::EmptyBatch},
      {"256 writes", std::vector<ClipEdit>(256, write(1)), K::Applied},
      {"257 writes", std::vector<ClipEdit>(257, write(1)), K::BatchTooLarge},
      {"one structural and writes", {ClipEdit{13, 5, 1}, write(1), write(2)}, K::Applied},
      {"two structural", {ClipEdit{1, 0, 1}, ClipEdit{13, 0, 2}}, K::TooManyStructuralEdits},
      {"modulator patch is not structural", {ClipEdit{13, 3, 1}, ClipEdit{1, 0, 1}}, K::Applied},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quorvexia::runtime::validate_clip_edit_batch(c.edits).kind, c.kind) << c.name;
}

TEST(ClipBatch, ARefusedBatchLeavesTheClipUntouched) {
  auto clip = quorvexia::runtime::testing::clip_at(1, 0, 0);
  RowApplier applier;
  const auto result = apply_clip_edit_batch_to_clip(clip, std::vector<ClipEdit>(257, write(1)), applier);
  EXPECT_EQ(result.status.kind, K::BatchTooLarge);
  EXPECT_EQ(result.applied, 0u);
  EXPECT_EQ(clip.row, 0u);
  const auto full = apply_clip_edit_batch_to_clip(clip, std::vector<ClipEdit>(256, write(1)), applier);
  EXPECT_EQ(full.status.kind, K::Applied);
  EXPECT_EQ(clip.row, 256u);
  EXPECT_TRUE(full.receipt(4).applied.empty());
}

TEST(ClipBatch, FailuresDoNotAbortTheBatch) {
  auto clip = quorvexia::runtime::testing::clip_at(1, 0, 0);
  RowApplier applier;
  const auto partial =
      apply_clip_edit_batch_to_clip(clip, std::vector<ClipEdit>{write(0), write(5)}, applier);
  EXPECT_EQ(partial.status, (ClipEditStatus{K::PartiallyApplied, std::nullopt}));
  EXPECT_EQ(clip.row, 5u);

  const auto failed = apply_clip_edit_batch_to_clip(
      clip, std::vector<ClipEdit>{write(0), ClipEdit{2, 1, 0}, ClipEdit{3, 0, 0}}, applier);
  EXPECT_EQ(failed.status.kind, K::EditFailed);
  EXPECT_EQ(failed.status.error, (ClipEditError{3, "target rejected"}));
  EXPECT_EQ(failed.failed_index, 0u);
  const auto receipt = failed.receipt(8);
  EXPECT_EQ(receipt.token, 8u);
  EXPECT_EQ(receipt.failed_index, 0u);
  EXPECT_EQ(receipt.status, failed.status);
}

TEST(ClipBatch, CreatedIdsAndModulatorTypesInBatchOrder) {
  auto clip = quorvexia::runtime::testing::clip_at(1, 0, 0);
  RowApplier applier;
  // A modulator added with type 3 (counted from one) and a macro value edit.
  const auto result = apply_clip_edit_batch_to_clip(
      clip, std::vector<ClipEdit>{ClipEdit{13, 1, 3}, ClipEdit{14, 0, 1}}, applier);
  EXPECT_EQ(result.created, std::vector<std::uint64_t>{1003});
  EXPECT_EQ(result.added_modulator_types, std::vector<std::uint8_t>{2});
  EXPECT_EQ(applier.syncs, 1);  // not after the macro value edit
  EXPECT_EQ(result.receipt(1).applied, std::vector<std::uint64_t>{1003});
}

}  // namespace clip_batch_test
