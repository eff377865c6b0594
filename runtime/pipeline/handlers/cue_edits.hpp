// The cue-list view's edits of the cue lists and the active list, applied to
// the show's live cue state.
#pragma once

#include <string_view>

namespace quorvexia::runtime {

class Pipeline;
struct CueEdit;

// Never fails: edits naming a cue, list or position that does not exist
// change nothing. Marks the cue document changed in every case.
void apply_cue_edit(Pipeline& p, CueEdit edit);
// The undo label of an edit: "Add Cue", "Edit Cue Timing", ...
std::string_view cue_edit_label(const CueEdit& edit);

}  // namespace quorvexia::runtime
