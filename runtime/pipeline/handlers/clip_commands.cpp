// Clip commands: the dispatch of every ClipCommand variant, the clip-level
// commands (replace, edit batches, paste, move, focus, preview, reload,
// undo and redo) and the clip-edit receipts. Layer commands are in
// layer_commands.cpp, the grid operations in clip_ops.cpp.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "engine/clip/model/clip.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/clips/batch.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/handlers/clip_commands.hpp"
#include "runtime/pipeline/handlers/clip_ops.hpp"
#include "runtime/pipeline/handlers/command_handlers.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/history.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& grid_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::clip_ops");
  return logger;
}

constexpr std::array<std::string_view, 5> kModulatorEventNames = {"oscillator", "audio", "envelope",
                                                                  "sequencer", "noise"};

ClipEditReceipt receipt_of(ClipEditStatus::Kind kind, std::uint64_t token) {
  ClipEditReceipt r;
  r.status.kind = kind;
  r.token = token;
  return r;
}

ClipEditReceipt identity_refused(std::uint64_t token) {
  ClipEditReceipt r = receipt_of(ClipEditStatus::Kind::EditFailed, token);
  r.status.error = ClipEditError{engine::clip::ClipEditError::IdentityExhausted{}};
  return r;
}

// The "layer_type" of a created clip's usage event.
std::string_view first_layer_kind(const engine::clip::Clip& clip) {
  if (clip.layers.empty()) return "empty";
  const auto& content = clip.layers.front().content;
  switch (content.layer_type()) {
    case engine::clip::LayerType::NodeGraph:
      return "NodeGraph";
    case engine::clip::LayerType::Mask:
      return "Mask";
    case engine::clip::LayerType::Simple:
      break;
  }
  return engine::clip::name(content.common().input_mode());
}

bool replace_clip(Pipeline& p, ClipCommand::ReplaceClip& c) {
  auto* stored = find_clip_mut(p, c.clip.id);
  if (!stored) {
    record_clip_edit_receipt(p, receipt_of(ClipEditStatus::Kind::ClipNotFound, c.token));
    return false;
  }
  if (!prepare_clip(p.clip_identities, c.clip)) {
    record_clip_edit_receipt(p, identity_refused(c.token));
    return false;
  }
  c.clip.column = stored->column;
  c.clip.row = stored->row;
  *stored = std::move(c.clip);
  p.marks.clips = true;
  p.services.clip_hooks->sync_handler(p, *stored);
  if (is_selected_clip(p, *stored)) send_clip_feedback(p, *stored);
  record_clip_edit_receipt(p, receipt_of(ClipEditStatus::Kind::Applied, c.token));
  return true;
}

bool apply_clip_edits(Pipeline& p, const ClipCommand::ApplyClipEdits& c) {
  if (auto admitted = validate_clip_edit_batch(c.edits); admitted.kind != ClipEditStatus::Kind::Applied) {
    record_clip_edit_receipt(p, receipt_of(admitted.kind, c.token));
    return false;
  }
  auto* clip = find_clip_mut(p, c.clip_id);
  if (!clip) {
    record_clip_edit_receipt(p, receipt_of(ClipEditStatus::Kind::ClipNotFound, c.token));
    return false;
  }
  if (!prepare_clip(p.clip_identities, *clip)) {
    record_clip_edit_receipt(p, identity_refused(c.token));
    return false;
  }
  const ClipBatchApplyResult result = apply_clip_edit_batch_to_clip(*clip, c.edits);
  if (result.applied > 0) {
    observe_clip(p.clip_identities, *clip);
    p.marks.clips = true;
    p.services.clip_hooks->sync_handler(p, *clip);
    if (is_selected_clip(p, *clip)) send_clip_feedback(p, *clip);
    for (std::uint8_t type : result.added_modulator_types) {
      if (type < kModulatorEventNames.size())
        p.services.output_hooks->capture("modulator_added",
                                         {{"type", std::string(kModulatorEventNames[type])}});
    }
  }
  record_clip_edit_receipt(p, result.receipt(c.token));
  return result.applied > 0;
}

bool paste_clip(Pipeline& p, ClipCommand::PasteClip& c) {
  auto& clip = c.clip;
  if (!prepare_clip(p.clip_identities, clip)) {
    grid_log().error("Rejected clip {} with invalid modulation identities", clip.id);
    return false;
  }
  if (clip_at_cell(p, clip.row, clip.column)) {
    grid_log().warn("Clip already exists at row {}, column {}, cannot paste", clip.row, clip.column);
    return false;
  }
  grid_log().info("Pasting clip {} at row {}, column {}", clip.id, clip.row, clip.column);
  p.services.output_hooks->capture("clip_created", {{"layer_type", std::string(first_layer_kind(clip))}});
  const std::uint64_t row = clip.row;
  const std::uint64_t column = clip.column;
  p.clips.push_back(std::move(clip));
  p.marks.clips = true;
  handle_select_position(p, row, column);
  return true;
}

bool move_clip(Pipeline& p, const ClipCommand::MoveClip& c) {
  auto* clip = find_clip_mut(p, c.clip_id);
  if (!clip) {
    grid_log().warn("Attempted to move non-existent clip {}", c.clip_id);
    return false;
  }
  const std::uint64_t row = c.row;
  const std::uint64_t column = c.column;
  if (clip->row == row && clip->column == column) return false;
  const engine::clip::GridCell old_cell{clip->column, clip->row};
  const engine::clip::GridCell target{column, row};
  bool swapped = false;
  for (auto& other : p.clips) {
    if (other.id != clip->id && other.row == row && other.column == column) {
      other.row = old_cell.row;
      other.column = old_cell.column;
      swapped = true;
      grid_log().info("Swapped clip {} to row {}, column {}", other.id, old_cell.row, old_cell.column);
      break;
    }
  }
  clip->row = row;
  clip->column = column;
  grid_log().info("Moved clip {} to row {}, column {}", clip->id, row, column);
  p.marks.clips = true;
  if (p.selected_cell == old_cell) {
    p.selected_cell = target;
  } else if (swapped && p.selected_cell == target) {
    p.selected_cell = old_cell;
  }
  send_selection_feedback(p);
  return true;
}

void focus_external_clip(Pipeline& p, ClipCommand::FocusExternalClip& c) {
  if (c.clip) {
    p.focused_clip_id = c.clip->id;
    p.external_focus_clip = std::make_unique<engine::clip::Clip>(std::move(*c.clip));
  } else {
    p.focused_clip_id.reset();
    p.external_focus_clip.reset();
  }
}

void undo(Pipeline& p) {
  auto entry = p.undo_history->take_undo();
  if (!entry) return;
  p.apply_undo_entry(*entry, false);
  p.undo_history->push_redo(std::move(*entry));
}

void redo(Pipeline& p) {
  auto entry = p.undo_history->take_redo();
  if (!entry) return;
  p.apply_undo_entry(*entry, true);
  p.undo_history->push_capped(std::move(*entry));
}

}  // namespace

void record_clip_edit_receipt(Pipeline& p, ClipEditReceipt receipt) {
  if (receipt.token == 0) return;
  p.clip_edit_receipts.push_back(std::move(receipt));
  while (p.clip_edit_receipts.size() > Pipeline::kClipEditReceiptLimit) p.clip_edit_receipts.pop_front();
  p.marks.clip_edit_receipts = true;
}

bool CommandHandlers::dispatch_clip_command(Pipeline& p, ClipCommand command) {
  using C = ClipCommand;
  auto& hooks = *p.services.clip_hooks;
  struct Visitor {
    Pipeline& p;
    ClipHooks& hooks;
    bool operator()(C::ReplaceClip& c) { return replace_clip(p, c); }
    bool operator()(C::ApplyClipEdits& c) { return apply_clip_edits(p, c); }
    bool operator()(C::SelectClip& c) {
      handle_select_clip(p, c.clip_id);
      return false;
    }
    bool operator()(C::SeekLayerPlayback& c) {
      hooks.seek_layer_playback(p, c.clip_id, c.layer_id, c.frame);
      return false;
    }
    bool operator()(C::ReloadClipFile& c) {
      hooks.reload_file(p, c.clip_id);
      return false;
    }
    bool operator()(C::PasteClip& c) { return paste_clip(p, c); }
    bool operator()(C::DeleteClip& c) { return handle_delete_clip(p, c.clip_id); }
    bool operator()(C::MoveClip& c) { return move_clip(p, c); }
    bool operator()(C::FocusClip& c) {
      p.focused_clip_id = c.clip_id;
      p.external_focus_clip.reset();
      return false;
    }
    bool operator()(C::RequestClipPreview& c) {
      if (p.find_clip(c.clip_id)) hooks.request_preview(p, c.clip_id);
      return false;
    }
    bool operator()(C::SelectPosition& c) {
      handle_select_position(p, c.row, c.column);
      return false;
    }
    bool operator()(C::FocusExternalClip& c) {
      focus_external_clip(p, c);
      return false;
    }
    bool operator()(C::AddLayer& c) { return add_layer(p, c); }
    bool operator()(C::InsertLayer& c) { return insert_layer(p, c); }
    bool operator()(C::AddLayerFromData& c) { return add_layer_from_data(p, c); }
    bool operator()(C::AddClipAsLayers& c) { return add_clip_as_layers(p, c); }
    bool operator()(C::DeleteLayer& c) { return delete_layer(p, c); }
    bool operator()(C::ExtractLayerToCell& c) {
      return handle_extract_layer_to_cell(p, c.clip_id, c.layer_id, c.row, c.column, c.new_clip_id);
    }
    bool operator()(C::ExtractLayer& c) { return extract_layer(p, c); }
    bool operator()(C::MoveLayer& c) { return move_layer(p, c); }
    bool operator()(C::SelectLayer& c) {
      select_layer(p, c);
      return false;
    }
    bool operator()(C::ConvertLayer& c) { return convert_layer(p, c); }
    bool operator()(C::ConvertLayerToDraw& c) { return convert_layer_to_draw(p, c); }
    bool operator()(C::RequestPhasorReset& c) {
      hooks.request_phasor_reset(p, c.clip_id, c.layer_id, c.phasor);
      return false;
    }
    bool operator()(C::ResetPresetPhasor& c) {
      hooks.reset_preset_phasor(p, c.clip_id, c.layer_id, c.phasor);
      return false;
    }
    bool operator()(C::SetDrawProvisional& c) {
      hooks.set_draw_provisional(p, c.clip_id, c.layer_id, c.draw_node,
                                 c.provisional ? &*c.provisional : nullptr);
      return false;
    }
    bool operator()(C::Undo&) {
      undo(p);
      return false;
    }
    bool operator()(C::Redo&) {
      redo(p);
      return false;
    }
  };
  return std::visit(Visitor{p, hooks}, command.value);
}

}  // namespace quorvexia::runtime
