// The drawing of a simple draw layer: its objects and the four playback
// values that reveal it along its path, keep a trail, fade the tail and push
// the objects apart.
#pragma once

#include "engine/clip/draw_document.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

struct DrawSettings {
  DrawObjectList objects;
  float reveal_progress = 1.0f;  // 0..1: end of the visible stretch along the path
  float trail = 1.0f;            // 0..1: length of the visible stretch behind it
  float tail_fade = 0.0f;        // 0..1: fade toward the start of the stretch
  float explode = 0.0f;          // 0..0.5 frame units, away from the drawing's centre

  // No objects, and the four values exactly at 1, 1, 0, 0.
  bool is_default() const {
    return objects.empty() && reveal_progress == 1.0f && trail == 1.0f && tail_fade == 0.0f &&
           explode == 0.0f;
  }

  friend bool operator==(const DrawSettings&, const DrawSettings&) = default;
};

// JSON: "objects", "reveal_progress", "trail", "tail_fade", "explode", all
// optional when reading (or the array form), all written.
json::Status read_json(json::Reader& r, json::Node v, DrawSettings& out);
void write_json(json::Writer& w, const DrawSettings& v);

}  // namespace quorvexia::engine::clip
