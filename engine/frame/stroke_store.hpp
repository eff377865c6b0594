// Point lists of strokes no longer needed, kept for the next strokes built:
// the output builds and drops hundreds of short strokes on every frame, and
// with a store their storage is taken again instead of freed and asked for.
#pragma once

#include <utility>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::engine {

class StrokeStore {
 public:
  // An empty stroke, its point list one kept from an earlier stroke if any.
  Stroke take() {
    Stroke s;
    if (!lists_.empty()) {
      s.points = std::move(lists_.back());
      lists_.pop_back();
      s.points.clear();
    }
    return s;
  }

  // A copy of `from` in a kept point list.
  Stroke copy_of(const Stroke& from) {
    Stroke s = take();
    s.points.assign(from.points.begin(), from.points.end());
    s.trimmed = from.trimmed;
    s.preordered = from.preordered;
    return s;
  }

  // Keeps the stroke's point list (a list that never held storage is not kept).
  void give_back(Stroke&& s) {
    if (s.points.capacity() != 0) lists_.push_back(std::move(s.points));
  }

  // Keeps the point lists of every stroke and empties `strokes`, whose own
  // storage stays for the next fill.
  void give_back_all(PathFrame& strokes) {
    for (Stroke& s : strokes) give_back(std::move(s));
    strokes.clear();
  }

 private:
  std::vector<std::vector<PathPoint>> lists_;
};

// Takes a stroke from the store when there is one, else a new stroke.
inline Stroke take_stroke(StrokeStore* store) { return store ? store->take() : Stroke{}; }

}  // namespace quorvexia::engine
