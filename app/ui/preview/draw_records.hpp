// The records through which the canvas and the vector draw editor meet: the
// draw session the host keeps, what the drawing belongs to, the provisional
// drawing of a freehand stroke, and how a layer can become a draw layer.
// The draw editor's tools fill in the session's gesture fields; the canvas
// reads only the tool, the view and the selection.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "engine/clip/draw_document.hpp"

namespace quorvexia::app::ui::preview {

using LayerId = std::uint64_t;
using ObjectId = std::uint64_t;

enum class DrawTool : std::uint8_t { Select = 0, Pencil = 1, Line = 2, Pen = 3, Eraser = 4 };

// The draw editor's state, owned by its host from frame to frame.
struct DrawSession {
  std::optional<ObjectId> selected_object;
  // (object id, anchor index)
  std::optional<std::pair<ObjectId, std::size_t>> selected_anchor;
  // Set: the drawing is shown and edited through the layer's output
  // transform; clear: the source editing view (identity).
  bool layer_view = false;
  DrawTool tool = DrawTool::Select;
  std::array<std::uint8_t, 3> draw_color{255, 255, 255};
};

// Names, for the host, the drawing being edited: on the canvas its draw layer.
struct DrawTarget {
  LayerId layer = 0;
  friend bool operator==(const DrawTarget&, const DrawTarget&) = default;
};

// The provisional drawing a host shows while a freehand stroke is drawn, or
// its removal.
struct TargetDocument {
  struct Stroke {
    std::vector<engine::clip::Point2> points;
    std::array<std::uint8_t, 3> color{255, 255, 255};
    friend bool operator==(const Stroke&, const Stroke&) = default;
  };
  struct Clear {
    friend bool operator==(const Clear&, const Clear&) = default;
  };
  std::variant<Clear, Stroke> value;
  friend bool operator==(const TargetDocument&, const TargetDocument&) = default;
};

// How a layer can be turned into a draw layer: not at all, its source as
// such, or only its current output frame.
enum class DrawConversion : std::uint8_t { NotConvertible, Exact, CurrentFrame };

}  // namespace quorvexia::app::ui::preview
