#pragma once

// Buckets of stroke end points on a uniform grid, for the nearest-neighbour
// pass of the stroke ordering: the nearest remaining end is found among the
// cells around the current position instead of among all strokes, with the
// same answer, ties included, as a scan of every remaining end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvexia::engine {

class EndGrid {
 public:
  // Stroke s has its first point at (fx[s], fy[s]) and its last at
  // (lx[s], ly[s]). The grid is left
  // unusable (see usable()) for too few strokes, or when an end is not
  // finite or so far out that squared distances could overflow.
  EndGrid(std::span<const float> fx, std::span<const float> fy, std::span<const float> lx,
          std::span<const float> ly) {
    build(fx, fy, lx, ly);
  }
  // An unusable grid, to be built later.
  EndGrid() = default;

  // Builds the grid of these ends afresh, keeping the lists' storage.
  void build(std::span<const float> fx, std::span<const float> fy, std::span<const float> lx,
             std::span<const float> ly);

  bool usable() const { return usable_; }

  // The end of a remaining stroke nearest to (x, y) as stroke * 2 + (1 for
  // its last point), by squared distance computed as the full scan does;
  // ties go to the smaller rank[stroke] * 2 + (1 for the last point).
  // Nothing when the grid cannot answer cheaply (few strokes remain, the
  // point lies outside the grid, or the nearest end is far): the caller then
  // scans.
  std::optional<std::uint32_t> nearest(float x, float y, std::span<const std::uint32_t> rank) const;

  // Takes both ends of stroke s out of the grid.
  void remove(std::uint32_t stroke);

 private:
  std::int32_t column_of(float x) const;
  std::int32_t row_of(float y) const;
  void remove_end(std::uint32_t code);

  std::vector<std::array<float, 2>> points_;  // per end code
  bool usable_ = false;
  std::uint32_t remaining_ = 0;  // strokes still in the grid
  std::int32_t columns_ = 1;
  std::int32_t rows_ = 1;
  double min_x_ = 0.0;
  double min_y_ = 0.0;
  double max_x_ = 0.0;
  double max_y_ = 0.0;
  double cell_width_ = 0.0;   // 0 for a single column
  double cell_height_ = 0.0;  // 0 for a single row
  double slack_ = 0.0;        // error allowed for in a cell boundary
  double per_width_ = 0.0;    // columns per unit of x
  double per_height_ = 0.0;   // rows per unit of y
  // Cell c's live end codes are entries_[start_[c] .. start_[c] + live_[c]);
  // slot_[code] is the code's index in entries_.
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> live_;
  std::vector<std::uint32_t> entries_;
  std::vector<std::uint32_t> slot_;
  std::vector<std::uint32_t> cell_of_;  // per end code
};

}  // namespace quorvexia::engine
