#include "engine/frame/authored.hpp"

#include <utility>

namespace quorvexia::engine {

PathFrame convert_authored_to_path_frame(std::span<const AuthoredPoint> run) {
  PathFrame frame;
  std::size_t used = 0;
  append_authored_strokes(run, frame, used);
  return frame;
}

void append_authored_strokes(std::span<const AuthoredPoint> run, PathFrame& out, std::size_t& used) {
  Stroke* current = nullptr;
  for (const AuthoredPoint& p : run) {
    if (p.blanked) {
      current = nullptr;
      continue;
    }
    if (current == nullptr) current = &reuse_stroke(out, used);
    current->points.push_back(PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b});
  }
}

}  // namespace quorvexia::engine
