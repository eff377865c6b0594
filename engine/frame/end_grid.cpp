#include "engine/frame/end_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvexia::engine {

namespace {

// Below this many strokes a scan of all ends is as quick as the grid.
constexpr std::size_t kGridMinStrokes = 48;
// The grid answers only while this many strokes remain.
constexpr std::uint32_t kGridMinRemaining = 24;
// Beyond this magnitude a squared distance could overflow a float.
constexpr float kGridCoordinateLimit = 1e18f;
// An axis narrower than this gets a single column (or row).
constexpr double kGridMinSpan = 1e-20;

}  // namespace

void EndGrid::build(std::span<const float> fx, std::span<const float> fy, std::span<const float> lx,
                    std::span<const float> ly) {
  usable_ = false;
  remaining_ = 0;
  columns_ = rows_ = 1;
  min_x_ = min_y_ = max_x_ = max_y_ = 0.0;
  cell_width_ = cell_height_ = slack_ = per_width_ = per_height_ = 0.0;
  const std::size_t n = fx.size();
  if (n < kGridMinStrokes) return;
  double lo_x = std::numeric_limits<double>::infinity();
  double lo_y = lo_x;
  double hi_x = -lo_x;
  double hi_y = -lo_x;
  for (std::size_t s = 0; s < n; ++s) {
    for (const float x : {fx[s], lx[s]}) {
      if (!(std::fabs(x) <= kGridCoordinateLimit)) return;
      lo_x = std::min(lo_x, static_cast<double>(x));
      hi_x = std::max(hi_x, static_cast<double>(x));
    }
    for (const float y : {fy[s], ly[s]}) {
      if (!(std::fabs(y) <= kGridCoordinateLimit)) return;
      lo_y = std::min(lo_y, static_cast<double>(y));
      hi_y = std::max(hi_y, static_cast<double>(y));
    }
  }
  // About one cell per two strokes (four ends), shaped like the ends' extent.
  const double span_x = hi_x - lo_x;
  const double span_y = hi_y - lo_y;
  const double cells = static_cast<double>(n / 2);
  const bool wide = span_x >= kGridMinSpan;
  const bool tall = span_y >= kGridMinSpan;
  if (wide && tall) {
    const double c = std::clamp(std::round(std::sqrt(cells * span_x / span_y)), 1.0, cells);
    columns_ = static_cast<std::int32_t>(c);
    rows_ = static_cast<std::int32_t>(std::clamp(std::round(cells / c), 1.0, cells));
  } else if (wide) {
    columns_ = static_cast<std::int32_t>(cells);
  } else if (tall) {
    rows_ = static_cast<std::int32_t>(cells);
  } else {
    return;  // every end at one point: nothing to divide
  }
  min_x_ = lo_x;
  min_y_ = lo_y;
  max_x_ = hi_x;
  max_y_ = hi_y;
  if (columns_ > 1) {
    cell_width_ = span_x / columns_;
    per_width_ = columns_ / span_x;
  }
  if (rows_ > 1) {
    cell_height_ = span_y / rows_;
    per_height_ = rows_ / span_y;
  }
  slack_ = 1e-9 * (span_x + span_y);

  const std::size_t cell_count = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  points_.resize(n * 2);
  cell_of_.resize(n * 2);
  start_.assign(cell_count + 1, 0);
  for (std::size_t s = 0; s < n; ++s) {
    cell_of_[s * 2] = static_cast<std::uint32_t>(row_of(fy[s]) * columns_ + column_of(fx[s]));
    cell_of_[s * 2 + 1] = static_cast<std::uint32_t>(row_of(ly[s]) * columns_ + column_of(lx[s]));
    points_[s * 2] = {fx[s], fy[s]};
    points_[s * 2 + 1] = {lx[s], ly[s]};
    ++start_[cell_of_[s * 2] + 1];
    ++start_[cell_of_[s * 2 + 1] + 1];
  }
  for (std::size_t c = 0; c < cell_count; ++c) start_[c + 1] += start_[c];
  live_.assign(cell_count, 0);
  entries_.resize(n * 2);
  slot_.resize(n * 2);
  for (std::uint32_t code = 0; code < n * 2; ++code) {
    const std::uint32_t c = cell_of_[code];
    slot_[code] = start_[c] + live_[c]++;
    entries_[slot_[code]] = code;
  }
  remaining_ = static_cast<std::uint32_t>(n);
  usable_ = true;
}

// Every end lies inside the extent, so the scaled offset is never negative
// and truncation rounds it down.
std::int32_t EndGrid::column_of(float x) const {
  const auto c = static_cast<std::int32_t>((static_cast<double>(x) - min_x_) * per_width_);
  return std::min(c, columns_ - 1);
}

std::int32_t EndGrid::row_of(float y) const {
  const auto r = static_cast<std::int32_t>((static_cast<double>(y) - min_y_) * per_height_);
  return std::min(r, rows_ - 1);
}

std::optional<std::uint32_t> EndGrid::nearest(float x, float y, std::span<const std::uint32_t> rank) const {
  if (!usable_ || remaining_ < kGridMinRemaining) return std::nullopt;
  // A point outside the ends' extent has no cell to search around.
  const double px = x;
  const double py = y;
  if (!(px >= min_x_ && px <= max_x_ && py >= min_y_ && py <= max_y_)) return std::nullopt;
  const std::int32_t cx = column_of(x);
  const std::int32_t cy = row_of(y);
  const double ox = px - min_x_;  // offset from the grid's corner
  const double oy = py - min_y_;

  float best = std::numeric_limits<float>::infinity();
  std::uint32_t best_key = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t best_code = 0;
  const auto visit = [&](std::int32_t column, std::int32_t row) {
    const std::size_t c =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    const std::uint32_t* entry = entries_.data() + start_[c];
    for (std::uint32_t k = 0; k < live_[c]; ++k) {
      const std::uint32_t code = entry[k];
      const float dx = x - points_[code][0];
      const float dy = y - points_[code][1];
      const float d = dx * dx + dy * dy;
      const std::uint32_t key = rank[code >> 1] * 2 + (code & 1);
      if (d < best || (d == best && key < best_key)) {
        best = d;
        best_key = key;
        best_code = code;
      }
    }
  };

  // Ring r holds the cells r columns or rows away from the point's cell.
  // Once ring r is searched, an end not yet seen lies beyond the searched
  // block of cells; the search stops when the distance to the block's
  // nearest open side is surely more than the best distance found, so
  // nothing that could equal it (and win on rank) is missed. The margins
  // cover the rounding of the float distances (relative), of the cell
  // boundaries (slack) and underflow.
  const std::uint32_t budget = remaining_ * 2;
  std::uint32_t visited = 0;
  for (std::int32_t r = 0;; ++r) {
    const std::int32_t c0 = std::max(cx - r, 0);
    const std::int32_t c1 = std::min(cx + r, columns_ - 1);
    const std::int32_t r0 = std::max(cy - r, 0);
    const std::int32_t r1 = std::min(cy + r, rows_ - 1);
    if (r == 0) {
      visit(cx, cy);
      visited += 1;
    } else {
      if (cy - r >= 0) {
        for (std::int32_t c = c0; c <= c1; ++c) visit(c, cy - r);
      }
      if (cy + r < rows_) {
        for (std::int32_t c = c0; c <= c1; ++c) visit(c, cy + r);
      }
      if (cx - r >= 0) {
        for (std::int32_t row = std::max(cy - r + 1, 0); row <= std::min(cy + r - 1, rows_ - 1); ++row) {
          visit(cx - r, row);
        }
      }
      if (cx + r < columns_) {
        for (std::int32_t row = std::max(cy - r + 1, 0); row <= std::min(cy + r - 1, rows_ - 1); ++row) {
          visit(cx + r, row);
        }
      }
      visited += static_cast<std::uint32_t>((c1 - c0 + 1) * 2 + (r1 - r0 + 1) * 2);
    }
    const bool columns_left = c0 > 0 || c1 < columns_ - 1;
    const bool rows_left = r0 > 0 || r1 < rows_ - 1;
    if (!columns_left && !rows_left) break;
    if (best_key != std::numeric_limits<std::uint32_t>::max()) {
      // Distance from the point to the nearest side of the searched
      // block of cells that has cells beyond it.
      double reach = std::numeric_limits<double>::infinity();
      if (c0 > 0) reach = std::min(reach, ox - c0 * cell_width_);
      if (c1 < columns_ - 1) reach = std::min(reach, (c1 + 1) * cell_width_ - ox);
      if (r0 > 0) reach = std::min(reach, oy - r0 * cell_height_);
      if (r1 < rows_ - 1) reach = std::min(reach, (r1 + 1) * cell_height_ - oy);
      reach = std::max(reach - slack_, 0.0);
      if (reach * reach * (1.0 - 1e-5) - 1e-37 > static_cast<double>(best)) break;
    }
    if (visited > budget) return std::nullopt;
  }
  if (best_key == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return best_code;
}

void EndGrid::remove_end(std::uint32_t code) {
  const std::uint32_t c = cell_of_[code];
  const std::uint32_t last_slot = start_[c] + --live_[c];
  const std::uint32_t moved = entries_[last_slot];
  entries_[slot_[code]] = moved;
  slot_[moved] = slot_[code];
  entries_[last_slot] = code;
  slot_[code] = last_slot;
}

void EndGrid::remove(std::uint32_t stroke) {
  if (!usable_) return;
  remove_end(stroke * 2);
  remove_end(stroke * 2 + 1);
  --remaining_;
}

}  // namespace quorvexia::engine
