#pragma once

// Eulerian routing of a path frame: stroke ends that meet become shared
// vertices, strokes become edges, and the route draws every stroke once,
// passing straight from one stroke into the next wherever their ends meet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine {

// The routing graph and its lookup structures.
namespace euler {

// Side of a grid cell: the snap distance between stroke ends.
inline constexpr float kGridCellScale = 999.99994f;  // single-precision 1 / 0.001
inline constexpr float kSnapToleranceSquared = 1.0000001e-6f;

// A square of side 0.001 in output space; ordered by x, then y.
struct GridCell {
  std::int32_t x = 0;
  std::int32_t y = 0;

  auto operator<=>(const GridCell&) const = default;
};

// Cell of a position: x and y scaled by 1/0.001, rounded half away from zero
// and saturated to 32 bits (NaN gives 0).
GridCell grid_cell_of(float x, float y);

// Map from a cell to the vertex most recently created in it. Cells are kept
// in blocks of 4 x 4 (open addressing by block), so that the nine cells
// around a position take one to four look-ups instead of nine; emptying it
// marks the blocks stale instead of clearing them.
class GridIndex {
 public:
  static constexpr std::uint32_t kNoVertex = 0xffffffffu;

  explicit GridIndex(std::size_t expected_vertices = 0) { reset(expected_vertices); }
  // Empties the index for about `expected_vertices` vertices, keeping its storage.
  void reset(std::size_t expected_vertices);
  std::optional<std::uint32_t> find(GridCell cell) const;
  void assign(GridCell cell, std::uint32_t vertex);
  // The most recent vertex of each of the nine cells around `cell`, row by
  // row from y - 1 and in each row from x - 1 (neighbours of a cell at the
  // 32-bit edge wrap round), kNoVertex where a cell has none. The nine cells
  // span at most 2 x 2 blocks.
  void around(GridCell cell, std::array<std::uint32_t, 9>& out) const;

 private:
  struct Block {
    std::int32_t x = 0;  // cell x / 4, rounded down
    std::int32_t y = 0;
    std::uint32_t generation = 0;  // in use while it equals the index's
    std::array<std::uint32_t, 16> vertex{};
  };
  std::size_t slot_of(std::int32_t bx, std::int32_t by) const;
  const Block* find_block(std::int32_t bx, std::int32_t by) const;
  // around() for a cell at the 32-bit edge, one look-up per cell.
  void around_wrapping(GridCell cell, std::array<std::uint32_t, 9>& out) const;
  void grow();

  std::vector<Block> blocks_;
  std::uint32_t generation_ = 0;
  std::size_t count_ = 0;
};

using Direction = std::array<float, 2>;

struct Edge {
  std::size_t stroke = 0;       // position in the empty-free input
  Direction start_direction{};  // unit vector of the first step, or (0, 0)
  Direction end_direction{};    // unit vector of the last step, or (0, 0)
  std::uint32_t a = 0;          // vertex of the first point
  std::uint32_t b = 0;          // vertex of the last point

  bool is_loop() const { return a == b; }
};

struct Graph {
  std::vector<Edge> edges;
  std::vector<GridCell> cells;                  // per vertex
  std::vector<std::array<float, 2>> positions;  // per vertex
  std::vector<std::uint32_t> degree;            // per vertex; a loop adds 2
  // Every vertex's edge indices in edge order, one run per vertex in one
  // list (a loop listed once): vertex v's run is
  // adjacency[adjacency_start[v] .. adjacency_start[v + 1]).
  std::vector<std::uint32_t> adjacency;
  std::vector<std::uint32_t> adjacency_start;  // per vertex, plus one past the last

  std::span<const std::uint32_t> edges_of(std::uint32_t v) const {
    return {adjacency.data() + adjacency_start[v], adjacency.data() + adjacency_start[v + 1]};
  }

  // The vertex within snap distance of (x, y) among the most recent vertices
  // of the nine cells around it, or a new vertex at (x, y).
  std::uint32_t intern_vertex(GridIndex& grid, float x, float y);

  // Builds the graph of the given strokes, which must all have points.
  static Graph build(const PathFrame& strokes);
  // The same over this graph and `grid`, keeping their storage.
  void rebuild(const PathFrame& strokes, GridIndex& grid);
};

}  // namespace euler

// Reorders (and reverses where it helps) the strokes so that touching strokes
// are drawn in one run; strokes without points are dropped. Falls back to
// nearest neighbour with 2-opt when no stroke end joins three or more strokes.
PathFrame route_eulerian(PathFrame frame);

}  // namespace quorvexia::engine
