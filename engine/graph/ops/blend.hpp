#pragma once

// Blend and morph between two frames: cut, fade, wipe along the paths, or
// morph each stroke of A into the stroke of B at the same position, with a
// caller-owned track that keeps each pair's alignment steady across calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/graph/node_enums.hpp"

namespace quorvexia::engine::graph {

struct BlendParams {
  float amount = 0.0f;  // 0 all A .. 1 all B
  float seam = 0.0f;    // extra start offset of closed strokes in a morph, 0..1 of the path
  BlendMode mode = BlendMode::Cut;
  bool reverse = false;  // morph: traverse B against the chosen direction
};

enum class MorphOrientation : std::uint8_t { Forward = 0, Backward = 1, Unset = 2 };

// The alignment a morph chose for one pair of strokes.
struct MorphTrackEntry {
  float phase = 0.0f;            // start offset, 0 <= phase < 1 of the shifted stroke
  bool applied_reverse = false;  // B was traversed backwards
  MorphOrientation orientation = MorphOrientation::Unset;

  bool operator==(const MorphTrackEntry&) const = default;
};

// One entry per segment position; kept by the caller from call to call.
struct MorphTrack {
  std::vector<MorphTrackEntry> entries;
};

// The shape signature of a stroke: 64 samples at equal arc-length steps,
// each axis centred on its mean, repeated once (positions 64..127) so that a
// circular shift reads without wrapping; `energy` is the sum of the squared
// centred samples.
struct Samples {
  std::array<float, 128> xs{};
  std::array<float, 128> ys{};
  std::array<float, 128> zs{};
  float energy = 0.0f;

  // Needs at least 2 points; `reversed` walks from the last point.
  static Samples along(std::span<const PathPoint> points, bool reversed);
};

// A copy of a stroke's points, reversed when asked; a closed stroke is
// restarted at `phase` of its length (the cut point opens and closes it).
std::vector<PathPoint> arrange(std::span<const PathPoint> points, bool reverse, bool closed, float phase);
// The same written over `out`, its storage reused (`out` must not view `points`).
void arrange_into(std::span<const PathPoint> points, bool reverse, bool closed, float phase,
                  std::vector<PathPoint>& out);

// A walk along a stroke by normalised arc length.
struct ArcCursor {
  std::span<const PathPoint> points;
  std::size_t index = 0;  // next vertex to take; the current segment ends at it
  float inv_length = 0.0f;
  float end_fraction = 0.0f;
  float start_fraction = 0.0f;
  float travelled = 0.0f;

  // The point of the current segment at arc-length fraction s.
  PathPoint sample(float s) const;
};

// The blend with a fresh track: no memory between calls.
FrameGraph apply_blend(const FrameGraph& a, const FrameGraph& b, const BlendParams& params);
// The same written over `out` (never A or B), reusing its storage.
void apply_blend_into(const FrameGraph& a, const FrameGraph& b, const BlendParams& params, FrameGraph& out);

// A non-finite amount gives an empty frame. Never changes A or B; a morph
// resizes the track to the larger segment count and updates the entries of
// the stroke pairs it aligned.
FrameGraph apply_blend_tracked(const FrameGraph& a, const FrameGraph& b, const BlendParams& params,
                               MorphTrack& track);
// The same written over `out` (never A or B), reusing its storage; the
// track is updated exactly as by apply_blend_tracked.
void apply_blend_tracked_into(const FrameGraph& a, const FrameGraph& b, const BlendParams& params,
                              MorphTrack& track, FrameGraph& out);

}  // namespace quorvexia::engine::graph
