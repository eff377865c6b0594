// The checkerboard behind the preview: one mesh of 16-point cells over the
// square, kept per thread and rebuilt only when the square (or the palette's
// two cell colours) changes, so a steady canvas paints it without building.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::preview {

struct CheckerMesh {
  toolkit::Rect square;
  toolkit::Color32 even;
  toolkit::Color32 odd;
  int columns = 0;
  int rows = 0;
  // Four corners per cell, row by row, clockwise from the top left, and the
  // triangles (0, 1, 2) and (0, 2, 3) of each cell.
  std::vector<toolkit::Vec2> positions;
  std::vector<toolkit::Color32> colors;
  std::vector<std::uint32_t> indices;
  // How many times this thread's mesh was built.
  std::uint64_t builds = 0;
};

// Cells per axis over `side` points: ceil(side / 16), 0 when not a number,
// and never more than kMaxCheckerCells (a square that large is not shown).
inline constexpr int kMaxCheckerCells = 1024;
int checker_cells(float side);

// This thread's mesh for `square`, rebuilt when the square or a colour differs.
const CheckerMesh& checkerboard(toolkit::Rect square, toolkit::Color32 even, toolkit::Color32 odd);

}  // namespace quorvexia::app::ui::preview
