// A record of what was painted in a frame: texts with their place and
// colour, filled shapes with their rectangle and colour, outlines and
// shadows. The harness turns it on so tests read what a view showed
// without reading pixels.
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
    float radians = 0.0f;  // turned about its top-left corner
  };
  struct Fill {
    Rect rect;
    Color32 color;
  };
  // An outline; `align` 0 centred, 1 inside, 2 outside the rectangle.
  struct Stroke {
    Rect rect;
    float width = 0.0f;
    Color32 color;
    float radius = 0.0f;  // the north-west corner's
    unsigned char align = 0;
  };
  struct Shadow {
    Rect rect;
    float blur = 0.0f;
    Color32 color;
  };

  void clear() {
    texts_.clear();
    fills_.clear();
    strokes_.clear();
    shadows_.clear();
  }
  void text(std::string_view text, Vec2 position, Color32 color, float size) {
    texts_.push_back({std::string(text), position, color, size});
  }
  void fill(Rect rect, Color32 color) { fills_.push_back({rect, color}); }
  void stroke(const Stroke& stroke) { strokes_.push_back(stroke); }
  void shadow(const Shadow& shadow) { shadows_.push_back(shadow); }
  void turn_last_text(float radians) {
    if (!texts_.empty()) texts_.back().radians = radians;
  }

  const std::vector<Text>& texts() const { return texts_; }
  const std::vector<Fill>& fills() const { return fills_; }
  const std::vector<Stroke>& strokes() const { return strokes_; }
  const std::vector<Shadow>& shadows() const { return shadows_; }
  // The first text that equals `text`, or null.
  const Text* find_text(std::string_view text) const {
    for (const Text& t : texts_)
      if (t.text == text) return &t;
    return nullptr;
  }

 private:
  std::vector<Text> texts_;
  std::vector<Fill> fills_;
  std::vector<Stroke> strokes_;
  std::vector<Shadow> shadows_;
};

}  // namespace quorvexia::app::ui::toolkit
