// The clip grid operations: handler sync, deletion with its bookkeeping,
// selection of a clip or a cell, and extracting a layer into a new clip.
#include "runtime/pipeline/handlers/clip_ops.hpp"

#include <algorithm>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/modulation/routings.hpp"
#include "engine/util/log.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& ops_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::clip_ops");
  return logger;
}

// Removes the clip's placements from the timeline; true when any went.
bool remove_timeline_placements(Pipeline& p, std::uint64_t clip_id) {
  return std::erase_if(p.timeline_clips,
                       [&](const engine::TimelineClip& t) { return t.clip_id == clip_id; }) > 0;
}

// Removes every cue assignment that puts the clip on a group; true when any
// went.
bool remove_cue_assignments(Pipeline& p, std::uint64_t clip_id) {
  bool removed = false;
  for (auto& list : p.cues.lists) {
    for (auto& item : list.items) {
      removed |= std::erase_if(item.group_assignments, [&](const engine::CueGroupAssignment& a) {
                   return a.clip_id == clip_id && !a.clear;
                 }) > 0;
    }
  }
  return removed;
}

}  // namespace

engine::clip::Clip* find_clip_mut(Pipeline& p, std::uint64_t clip_id) {
  auto it = std::ranges::find(p.clips, clip_id, &engine::clip::Clip::id);
  return it == p.clips.end() ? nullptr : &*it;
}

const engine::clip::Clip* clip_at_cell(const Pipeline& p, std::uint64_t row, std::uint64_t column) {
  auto it = std::ranges::find_if(p.clips, [&](const auto& c) { return c.row == row && c.column == column; });
  return it == p.clips.end() ? nullptr : &*it;
}

std::optional<std::uint64_t> first_visible_layer(const engine::clip::Clip& clip) {
  for (const auto& layer : clip.layers)
    if (layer.visible) return layer.id;
  if (!clip.layers.empty()) return clip.layers.front().id;
  return std::nullopt;
}

bool is_selected_clip(const Pipeline& p, const engine::clip::Clip& clip) {
  return p.selected_cell && p.selected_cell->row == clip.row && p.selected_cell->column == clip.column;
}

void send_selection_feedback(Pipeline& p) {
  std::optional<std::uint64_t> selected;
  if (p.selected_cell) {
    if (const auto* c = clip_at_cell(p, p.selected_cell->row, p.selected_cell->column)) selected = c->id;
  }
  p.services.clip_hooks->send_clip_selection_feedback(p, selected);
}

void send_clip_feedback(Pipeline& p, const engine::clip::Clip& clip) {
  p.services.clip_hooks->send_clip_feedback(p, clip, p.selected_layer);
}

void sync_clip_handler(Pipeline& p, std::uint64_t clip_id) {
  if (const auto* clip = p.find_clip(clip_id)) p.services.clip_hooks->sync_handler(p, *clip);
}

bool handle_delete_clip(Pipeline& p, std::uint64_t clip_id) {
  auto it = std::ranges::find(p.clips, clip_id, &engine::clip::Clip::id);
  if (it == p.clips.end()) {
    ops_log().warn("Attempted to delete non-existent clip {}", clip_id);
    return false;
  }
  const bool was_selected = is_selected_clip(p, *it);
  const std::uint64_t column = it->column;

  p.services.clip_hooks->forget_clip(p, clip_id);
  p.output.remove_clip_epoch(clip_id);

  p.clips.erase(it);
  ops_log().info("Deleted clip {} from column {}", clip_id, column);
  p.marks.clips = true;

  if (was_selected) {
    if (!p.clips.empty()) {
      const auto& first = p.clips.front();
      p.selected_cell = engine::clip::GridCell{first.column, first.row};
      p.selected_layer = first_visible_layer(first);
    } else {
      p.selected_cell.reset();
      p.selected_layer.reset();
    }
  }
  if (!p.applying_undo) send_selection_feedback(p);

  p.output_groups->clear_clip_from_all_groups(clip_id);
  if (remove_timeline_placements(p, clip_id)) p.marks.timeline_clips = true;
  if (remove_cue_assignments(p, clip_id)) {
    p.marks.cues = true;
    ++p.project_revision;
    // The running cue may have put the clip on a group: its groups take
    // what the cue assigns now.
    if (auto* cues = p.show.cue_manager.get()) cues->reassert_current_assignments(p.cues);
  }
  return true;
}

void handle_select_position(Pipeline& p, std::uint64_t row, std::uint64_t column) {
  if (p.selected_cell && p.selected_cell->row == row && p.selected_cell->column == column) return;
  p.selected_cell = engine::clip::GridCell{column, row};
  const auto* clip = clip_at_cell(p, row, column);
  // The timeline clip a loop toggle would loop belongs to the selected grid
  // clip; selecting another one forgets it.
  if (auto& remembered = p.show.loop_clip_item) {
    const auto plays_selected = [&](const engine::TimelineClip& t) {
      return t.id == *remembered && clip && t.clip_id == clip->id;
    };
    if (std::ranges::none_of(p.timeline_clips, plays_selected)) remembered.reset();
  }
  p.selected_layer = clip ? first_visible_layer(*clip) : std::nullopt;
  p.marks.clips = true;
  if (p.applying_undo) return;
  p.services.clip_hooks->send_clip_selection_feedback(p, clip ? std::optional(clip->id) : std::nullopt);
  if (clip) send_clip_feedback(p, *clip);
}

void handle_select_clip(Pipeline& p, std::uint64_t clip_id) {
  const auto* clip = p.find_clip(clip_id);
  if (clip && is_selected_clip(p, *clip)) return;
  if (!clip) {
    ops_log().warn("Attempted to select non-existent clip {}", clip_id);
    return;
  }
  ops_log().info("Selected clip {}", clip_id);
  handle_select_position(p, clip->row, clip->column);
}

bool handle_extract_layer_to_cell(Pipeline& p, std::uint64_t clip_id, std::uint64_t layer_id,
                                  std::uint64_t row, std::uint64_t column, std::uint64_t new_clip_id) {
  if (clip_at_cell(p, row, column)) return false;
  auto* source = find_clip_mut(p, clip_id);
  if (!source || source->layers.size() < 2) return false;
  const auto* layer = source->layers.find(layer_id);
  if (!layer) return false;

  const auto in_layer = [&](const engine::clip::ModulationRouting& r) { return r.layer_id == layer_id; };
  engine::clip::Clip extracted;
  extracted.layers = engine::clip::LayerList({*layer});
  extracted.modulation = source->modulation;
  std::erase_if(extracted.modulation.routings,
                [&](const auto& r) { return !in_layer(r) && !r.target.owner.is_modulator(); });
  engine::clip::keep_last_per_slot(extracted.modulation.routings);
  extracted.macros = source->macros.for_extracted_layer(layer_id);
  extracted.collapsed_boards = {"layers", "camera", "dotter", "duplicator", "output", "macros"};
  extracted.dark_run_splitting = source->dark_run_splitting;
  extracted.id = new_clip_id;
  extracted.row = row;
  extracted.column = column;
  if (!prepare_clip(p.clip_identities, extracted)) return false;

  std::erase_if(source->layers.make_mut(), [&](const auto& l) { return l.id == layer_id; });
  std::erase_if(source->modulation.routings, in_layer);
  engine::clip::keep_last_per_slot(source->modulation.routings);
  source->macros.remove_layer_params(layer_id);

  p.clips.push_back(std::move(extracted));
  p.marks.clips = true;
  sync_clip_handler(p, clip_id);
  handle_select_position(p, row, column);
  p.services.output_hooks->capture("layer_extracted", {});
  return true;
}

}  // namespace quorvexia::runtime
