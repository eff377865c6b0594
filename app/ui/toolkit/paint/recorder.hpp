// A record of what was painted in a frame: texts with their place and
// colour, filled shapes with their rectangle and colour. The harness turns
// it on so tests read what a view showed without reading pixels.
#pragma once

#include <string>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {

class DrawRecorder {
 public:
  struct Text {
    std::string text;
    Vec2 position;
    Color32 color;
    float size = 0.0f;
  };
  struct Fill {
    Rect rect;
    Color32 color;
  };

  void clear() {
    texts_.clear();
    fills_.clear();
  }
  void text(std::string_view text, Vec2 position, Color32 color, float size) {
    texts_.push_back({std::string(text), position, color, size});
  }
  void fill(Rect rect, Color32 color) { fills_.push_back({rect, color}); }

  const std::vector<Text>& texts() const { return texts_; }
  const std::vector<Fill>& fills() const { return fills_; }
  // The first text that equals `text`, or null.
  const Text* find_text(std::string_view text) const {
    for (const Text& t : texts_)
      if (t.text == text) return &t;
    return nullptr;
  }

 private:
  std::vector<Text> texts_;
  std::vector<Fill> fills_;
};

}  // namespace quorvexia::app::ui::toolkit
