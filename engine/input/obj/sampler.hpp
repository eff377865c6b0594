#pragma once

// Drawing a mesh as laser line art for one view: feature edges (boundaries,
// creases, non-manifold edges) facing the viewer, smooth silhouettes and, when
// asked for, suggestive contours; made visible, budgeted and ordered into
// white strokes of 3-D points in mesh coordinates.

#include "engine/clip/shape_settings.hpp"
#include "engine/frame/frame.hpp"
#include "engine/input/obj/contours.hpp"
#include "engine/input/obj/mesh.hpp"
#include "engine/input/obj/visibility.hpp"

namespace quorvexia::engine::input::obj {

// The chains before visibility: feature chains, then silhouettes, then
// suggestive contours.
std::vector<VisibilityChain> trace_chains(const ObjContent& mesh, const View& view);

// Reads the mesh only and keeps nothing between calls; a mesh or view that
// yields no lines gives an empty frame.
PathFrame sample_to_path_frame(const ObjContent& mesh, clip::ResolutionSetting level, const View& view);

}  // namespace quorvexia::engine::input::obj
