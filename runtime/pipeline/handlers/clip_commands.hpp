// The clip and layer commands' steps, called by the clip-command dispatch
// (each returns true when the project document changed), and the clip-edit
// receipt queue.
#pragma once

#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

class Pipeline;

// Queues a receipt (the newest 4096 are kept); a token of 0 is dropped.
void record_clip_edit_receipt(Pipeline& p, ClipEditReceipt receipt);

// ---- layer commands (layer_commands.cpp) ----
bool add_layer(Pipeline& p, const ClipCommand::AddLayer& c);
bool insert_layer(Pipeline& p, ClipCommand::InsertLayer& c);
bool add_layer_from_data(Pipeline& p, ClipCommand::AddLayerFromData& c);
bool add_clip_as_layers(Pipeline& p, const ClipCommand::AddClipAsLayers& c);
bool delete_layer(Pipeline& p, const ClipCommand::DeleteLayer& c);
bool extract_layer(Pipeline& p, const ClipCommand::ExtractLayer& c);
bool move_layer(Pipeline& p, const ClipCommand::MoveLayer& c);
void select_layer(Pipeline& p, const ClipCommand::SelectLayer& c);
bool convert_layer(Pipeline& p, const ClipCommand::ConvertLayer& c);
bool convert_layer_to_draw(Pipeline& p, const ClipCommand::ConvertLayerToDraw& c);

}  // namespace quorvexia::runtime
