// Placing clips on the grid: a free cell for a new clip, and moving clips
// that lie beyond a column limit into it.

#include <algorithm>
#include <limits>

#include "engine/clip/model/clip.hpp"

namespace quorvexia::engine::clip {

namespace {

constexpr std::uint64_t kUnplaced = std::numeric_limits<std::uint64_t>::max();
// The columns an unlimited grid's search walks.
constexpr std::uint64_t kUnlimitedSearchColumns = 100;

bool cell_taken(std::span<const Clip> clips, GridCell cell) {
  return std::ranges::any_of(clips,
                             [&](const Clip& c) { return c.column == cell.column && c.row == cell.row; });
}

}  // namespace

GridCell find_empty_slot(std::span<const Clip> clips, std::optional<std::uint64_t> near,
                         std::optional<std::uint64_t> max_columns) {
  std::uint64_t max_row = 0;
  for (const Clip& c : clips) max_row = std::max(max_row, c.row);

  GridCell cell{0, 0};
  if (near) {
    const auto it = std::ranges::find(clips, *near, &Clip::id);
    if (it != clips.end()) cell = {it->column, it->row};
  }
  if (!cell_taken(clips, cell)) return cell;

  if (max_columns) {
    const std::uint64_t w = *max_columns;
    const std::uint64_t steps = (max_row + 100) * w;
    for (std::uint64_t i = 0; i < steps; ++i) {
      if (++cell.column >= w) {
        cell.column = 0;
        ++cell.row;
      }
      if (!cell_taken(clips, cell)) return cell;
    }
    return {0, max_row + 1};
  }

  // Down the columns, each from row 0 to the last used row. When they are
  // all full the row after the last used one is free in every column.
  const std::uint64_t steps = max_row * kUnlimitedSearchColumns + 200;
  for (std::uint64_t i = 0; i < steps; ++i) {
    if (++cell.row > max_row) {
      cell.row = 0;
      if (++cell.column >= kUnlimitedSearchColumns) break;
    }
    if (!cell_taken(clips, cell)) return cell;
  }
  return {0, max_row + 1};
}

std::vector<ClipMove> redistribute_clips(std::span<Clip> clips, std::optional<std::uint64_t> max_columns) {
  std::vector<ClipMove> moves;
  if (!max_columns || *max_columns == 0) return moves;
  const std::uint64_t w = *max_columns;
  std::vector<std::size_t> beyond;
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].column >= w) beyond.push_back(i);
  std::ranges::stable_sort(beyond, [&](std::size_t a, std::size_t b) {
    return std::pair(clips[a].row, clips[a].column) < std::pair(clips[b].row, clips[b].column);
  });
  for (const std::size_t i : beyond) {
    clips[i].column = clips[i].row = kUnplaced;
    std::uint64_t last_row = 0;
    bool any_placed = false;
    for (const Clip& c : clips) {
      if (c.column == kUnplaced && c.row == kUnplaced) continue;
      last_row = any_placed ? std::max(last_row, c.row) : c.row;
      any_placed = true;
    }
    const std::uint64_t n = any_placed ? last_row + 1 : 1;
    GridCell free{0, n};
    for (std::uint64_t row = 0; row <= n; ++row) {
      const auto column = [&]() -> std::optional<std::uint64_t> {
        for (std::uint64_t col = 0; col < w; ++col)
          if (!cell_taken(clips, {col, row})) return col;
        return std::nullopt;
      }();
      if (column) {
        free = {*column, row};
        break;
      }
    }
    clips[i].column = free.column;
    clips[i].row = free.row;
    moves.push_back({clips[i].id, free.column, free.row});
  }
  return moves;
}

}  // namespace quorvexia::engine::clip
