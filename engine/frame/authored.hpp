#pragma once

#include <cstddef>
#include <span>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine {

// Turns a run of authored points into strokes: a blanked point ends the
// current stroke and is itself dropped; every other point becomes a
// PathPoint with z = 0. Strokes are never empty and carry no flags.
PathFrame convert_authored_to_path_frame(std::span<const AuthoredPoint> run);
// The same strokes written over `out` from stroke `used` on (see
// reuse_stroke), `used` advanced past them.
void append_authored_strokes(std::span<const AuthoredPoint> run, PathFrame& out, std::size_t& used);

}  // namespace quorvexia::engine
