// Operations on the clip grid as a whole and the selection in it, shared by
// clip, layer and output-group commands and by undo: keeping a clip's
// running handler in step, deleting a clip with everything kept for it,
// selecting a clip or a cell, and extracting a layer into a new clip.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvexia::engine::clip {
struct Clip;
}  // namespace quorvexia::engine::clip

namespace quorvexia::runtime {

class Pipeline;

void sync_clip_handler(Pipeline& p, std::uint64_t clip_id);
// True when a clip was deleted.
bool handle_delete_clip(Pipeline& p, std::uint64_t clip_id);
void handle_select_clip(Pipeline& p, std::uint64_t clip_id);
void handle_select_position(Pipeline& p, std::uint64_t row, std::uint64_t column);
// True when the layer was moved out into a new clip at (row, column).
bool handle_extract_layer_to_cell(Pipeline& p, std::uint64_t clip_id, std::uint64_t layer_id,
                                  std::uint64_t row, std::uint64_t column, std::uint64_t new_clip_id);

// ---- small helpers of the clip commands ----
engine::clip::Clip* find_clip_mut(Pipeline& p, std::uint64_t clip_id);
const engine::clip::Clip* clip_at_cell(const Pipeline& p, std::uint64_t row, std::uint64_t column);
// The first visible layer, else the first layer, else none.
std::optional<std::uint64_t> first_visible_layer(const engine::clip::Clip& clip);
bool is_selected_clip(const Pipeline& p, const engine::clip::Clip& clip);
// Selection feedback with the clip at the selected cell.
void send_selection_feedback(Pipeline& p);
// Clip feedback for the selected clip with the selected layer.
void send_clip_feedback(Pipeline& p, const engine::clip::Clip& clip);

}  // namespace quorvexia::runtime
