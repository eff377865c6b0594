// The edits a clip-edit batch carries: the clip model's own edit values and
// the reason one was refused, under the names the command vocabulary uses.
#pragma once

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/clip/edit/edit_error.hpp"

namespace quorvexia::runtime {

using ClipEdit = engine::clip::ClipEdit;
using ClipEditError = engine::clip::ClipEditError;

}  // namespace quorvexia::runtime
