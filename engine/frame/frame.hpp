#pragma once

// Laser frame and path types: the frame graph (segments as producers emit
// them) and the path frame (plain coloured polylines the ordering, routing and
// output stages work on), with the conversions between them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "engine/frame/rgb.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// One point of a stroke. Coordinates are normalised output space (-1..+1);
// z is depth and is 0 for flat content.
struct PathPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool is_dark() const { return r == 0 && g == 0 && b == 0; }
  bool operator==(const PathPoint&) const = default;
};

// One polyline of a path frame, dark points included.
struct Stroke {
  std::vector<PathPoint> points;
  // A piece cut out of a longer path: never treated as closed.
  bool trimmed = false;
  // Its position in the frame was already chosen by an earlier ordering pass.
  bool preordered = false;

  // Not trimmed, at least two points, and first and last (x, y) within 0.001.
  bool is_closed() const;
  bool operator==(const Stroke&) const = default;
};

using PathFrame = std::vector<Stroke>;

// One point of an authored run (ILDA and laser-AIFF frames, received streams).
struct AuthoredPoint {
  float x = 0.0f;
  float y = 0.0f;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  // The beam is off at this point; a blanked point separates drawn runs.
  bool blanked = false;

  bool operator==(const AuthoredPoint&) const = default;
};
static_assert(sizeof(AuthoredPoint) == 12);

// One element of a frame graph: a stroke, an authored run or a single point.
struct FrameSegment {
  struct Authored {
    std::vector<AuthoredPoint> points;
    bool operator==(const Authored&) const = default;
  };
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Point&) const = default;
  };

  std::variant<Stroke, Authored, Point> value;

  bool operator==(const FrameSegment&) const = default;
};

// Copying a frame graph copies every segment and its point vectors.
using FrameGraph = std::vector<FrameSegment>;

// One point delivered by a network laser-stream receiver; channels nominally 0..1.
struct ReceivedPoint {
  float x = 0.0f;
  float y = 0.0f;
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

// One point of the flat preview list. A point copied from a stroke has a
// colour and blank == false; an inserted travel point has neither.
struct FlatPoint {
  float x = 0.0f;
  float y = 0.0f;
  std::optional<Rgb8> colour;
  bool blank = false;

  bool operator==(const FlatPoint&) const = default;
};

// Clip setting: whether long runs of dark points split strokes.
struct DarkRunSplitting {
  static constexpr std::uint64_t default_min_run = 8;

  struct Off {
    bool operator==(const Off&) const = default;
  };
  struct On {
    std::uint64_t min_run = default_min_run;
    bool operator==(const On&) const = default;
  };

  std::variant<Off, On> value;  // Off by default

  bool operator==(const DarkRunSplitting&) const = default;
};

// JSON: {"mode": "Off"} or {"mode": "On", "min_run": n}; "min_run" defaults
// to 8, keys come in any order and unknown keys are skipped.
QV_JSON_DECLARE(DarkRunSplitting);

// Stroke segments are copied (empty ones too), authored runs become strokes at
// their blanked points, single points become one-point strokes. Nothing is
// reordered, merged or clipped.
PathFrame frame_graph_to_path_frame(const FrameGraph& graph);
// The same path frame written over `out`, reusing its strokes and their
// point storage: for producers that convert a frame every tick.
void frame_graph_to_path_frame_into(const FrameGraph& graph, PathFrame& out);
// Stroke number `used` of `out` (appended when there is none), emptied and
// unflagged with its point storage kept; `used` is advanced. A writer that
// reuses a path frame ends with out.resize(used).
Stroke& reuse_stroke(PathFrame& out, std::size_t& used);

// Exactly one authored segment holding every point, unblanked, colour quantised.
FrameGraph received_points_to_frame_graph(std::vector<ReceivedPoint> points);

// Stroke segments split at dark points (all channels <= 0), which are dropped.
FrameGraph received_points_to_path_frame_graph(std::vector<ReceivedPoint> points);

// clamp(c, 0, 1) * 255, rounded half away from zero; NaN gives 0.
std::uint8_t quantise_received_channel(float c);

}  // namespace quorvexia::engine
