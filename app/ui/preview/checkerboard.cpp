#include "app/ui/preview/checkerboard.hpp"

#include <algorithm>
#include <cmath>

#include "app/ui/preview/main_preview.hpp"

namespace quorvexia::app::ui::preview {

int checker_cells(float side) {
  const float cells = std::ceil(side / kCheckerCell);
  if (!(cells > 0.0f)) return 0;
  return cells < static_cast<float>(kMaxCheckerCells) ? static_cast<int>(cells) : kMaxCheckerCells;
}

const CheckerMesh& checkerboard(toolkit::Rect square, toolkit::Color32 even, toolkit::Color32 odd) {
  thread_local CheckerMesh mesh;
  if (mesh.builds > 0 && mesh.square == square && mesh.even == even && mesh.odd == odd) return mesh;
  mesh.square = square;
  mesh.even = even;
  mesh.odd = odd;
  mesh.columns = checker_cells(square.width());
  mesh.rows = checker_cells(square.height());
  mesh.positions.clear();
  mesh.colors.clear();
  mesh.indices.clear();
  const std::size_t cells = static_cast<std::size_t>(mesh.columns) * static_cast<std::size_t>(mesh.rows);
  mesh.positions.reserve(cells * 4);
  mesh.colors.reserve(cells * 4);
  mesh.indices.reserve(cells * 6);
  for (int r = 0; r < mesh.rows; ++r) {
    const float y0 = square.min.y + kCheckerCell * static_cast<float>(r);
    const float y1 = std::min(y0 + kCheckerCell, square.max.y);
    for (int c = 0; c < mesh.columns; ++c) {
      const float x0 = square.min.x + kCheckerCell * static_cast<float>(c);
      const float x1 = std::min(x0 + kCheckerCell, square.max.x);
      const auto first = static_cast<std::uint32_t>(mesh.positions.size());
      const toolkit::Color32 color = (r + c) % 2 == 0 ? even : odd;
      for (const toolkit::Vec2 p : {toolkit::Vec2{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        mesh.positions.push_back(p);
        mesh.colors.push_back(color);
      }
      for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + i);
    }
  }
  ++mesh.builds;
  return mesh;
}

}  // namespace quorvexia::app::ui::preview
