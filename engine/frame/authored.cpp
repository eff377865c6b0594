#include "engine/frame/authored.hpp"

#include <utility>

namespace quorvexia::engine {

PathFrame convert_authored_to_path_frame(std::span<const AuthoredPoint> run) {
  PathFrame frame;
  Stroke current;
  for (const AuthoredPoint& p : run) {
    if (p.blanked) {
      if (!current.points.empty()) {
        frame.push_back(std::move(current));
        current = Stroke{};
      }
      continue;
    }
    current.points.push_back(PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b});
  }
  if (!current.points.empty()) frame.push_back(std::move(current));
  return frame;
}

}  // namespace quorvexia::engine
