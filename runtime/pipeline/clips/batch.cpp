// Clip-edit batch admission and application.
#include "runtime/pipeline/clips/batch.hpp"

#include <algorithm>
#include <variant>

namespace quorvexia::runtime {

namespace {

using engine::clip::GraphEdit;
using engine::clip::ModulationEdit;

const ModulationEdit::Variant* modulation_of(const ClipEdit& edit) {
  const auto* m = std::get_if<ClipEdit::Modulation>(&edit.edit);
  return m ? &m->edit.edit : nullptr;
}

// The modulator type an adding edit names.
std::uint8_t added_type(const ModulationEdit::Variant& op) {
  return std::visit(
      [](const auto& e) -> std::uint8_t {
        if constexpr (requires { e.config; }) {
          return static_cast<std::uint8_t>(e.config.kind());
        } else {
          return 0;
        }
      },
      op);
}

}  // namespace

bool adds_modulator(const ClipEdit& edit) {
  const auto* op = modulation_of(edit);
  return op && (std::holds_alternative<ModulationEdit::AddModulator>(*op) ||
                std::holds_alternative<ModulationEdit::AddConnectedModulator>(*op) ||
                std::holds_alternative<ModulationEdit::EnsureConnectedModulator>(*op));
}

bool is_structural(const ClipEdit& edit) {
  if (const auto* g = std::get_if<ClipEdit::Graph>(&edit.edit)) {
    return std::holds_alternative<GraphEdit::AddNode>(g->op.op);
  }
  const auto* op = modulation_of(edit);
  if (!op) return false;
  return adds_modulator(edit) || std::holds_alternative<ModulationEdit::AddRouting>(*op) ||
         std::holds_alternative<ModulationEdit::PlaceRouting>(*op);
}

ClipEditStatus validate_clip_edit_batch(std::span<const ClipEdit> edits) {
  using K = ClipEditStatus::Kind;
  if (edits.empty()) return ClipEditStatus{K::EmptyBatch, std::nullopt};
  if (edits.size() > kMaxClipEditBatch) return ClipEditStatus{K::BatchTooLarge, std::nullopt};
  if (std::count_if(edits.begin(), edits.end(), is_structural) >= 2) {
    return ClipEditStatus{K::TooManyStructuralEdits, std::nullopt};
  }
  return ClipEditStatus{K::Applied, std::nullopt};
}

ClipBatchApplyResult apply_clip_edit_batch_to_clip(engine::clip::Clip& clip,
                                                   std::span<const ClipEdit> edits) {
  ClipBatchApplyResult result;
  result.status = validate_clip_edit_batch(edits);
  if (result.status.kind != ClipEditStatus::Kind::Applied) return result;

  std::optional<std::pair<std::size_t, ClipEditError>> first_failure;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const ClipEdit& edit = edits[i];
    auto outcome = engine::clip::apply_clip_edit(clip, edit);
    if (!outcome) {
      if (!first_failure) first_failure.emplace(i, std::move(outcome.error()));
      continue;
    }
    // A macro edit sets the links itself; any other edit may have moved the
    // one parameter a link drives.
    if (!std::holds_alternative<ClipEdit::Macro>(edit.edit)) clip.sync_single_param_links();
    if (outcome->created_id) {
      result.created.push_back(*outcome->created_id);
      if (adds_modulator(edit)) result.added_modulator_types.push_back(added_type(*modulation_of(edit)));
    }
    ++result.applied;
  }
  if (!first_failure) {
    result.status = ClipEditStatus{ClipEditStatus::Kind::Applied, std::nullopt};
  } else if (result.applied > 0) {
    result.status = ClipEditStatus{ClipEditStatus::Kind::PartiallyApplied, std::nullopt};
  } else {
    result.status = ClipEditStatus{ClipEditStatus::Kind::EditFailed, std::move(first_failure->second)};
    result.failed_index = first_failure->first;
  }
  return result;
}

ClipEditReceipt ClipBatchApplyResult::receipt(std::uint64_t token) const {
  ClipEditReceipt r;
  r.applied = created;
  r.status = status;
  r.failed_index = status.kind == ClipEditStatus::Kind::EditFailed ? failed_index : 0;
  r.token = token;
  return r;
}

}  // namespace quorvexia::runtime
