// Collecting glyph outlines into polylines.
#include "engine/input/bezier.hpp"
#include "engine/input/text.hpp"

namespace quorvexia::engine::input::text {

void OutlineCollector::move_to(float x, float y) {
  if (current_.size() >= 2) contours_.push_back(std::move(current_));
  current_.clear();
  current_.push_back({x, y});
  last_ = {x, y};
}

void OutlineCollector::line_to(float x, float y) {
  current_.push_back({x, y});
  last_ = {x, y};
}

void OutlineCollector::quad_to(float x1, float y1, float x, float y) {
  flatten_quad(current_, last_, {x1, y1}, {x, y}, kTolerance);
  last_ = {x, y};
}

void OutlineCollector::curve_to(float x1, float y1, float x2, float y2, float x, float y) {
  flatten_cubic(current_, last_, {x1, y1}, {x2, y2}, {x, y}, kTolerance);
  last_ = {x, y};
}

void OutlineCollector::close() {
  if (current_.size() >= 2) {
    if (length_squared(current_.back() - current_.front()) > 1e-6f) current_.push_back(current_.front());
    contours_.push_back(std::move(current_));
  }
  current_.clear();
}

std::vector<Polyline> OutlineCollector::finish() && {
  if (current_.size() >= 2) contours_.push_back(std::move(current_));
  return std::move(contours_);
}

}  // namespace quorvexia::engine::input::text
