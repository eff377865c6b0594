// What the clip editor's panels hand the application shell about the edited
// clip; the shell turns them into show-thread commands after the views ran.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/edit/clip_edit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/layer_content.hpp"

namespace quorvexia::app::ui {

struct ClipAction {
  // Replaces the edited clip with this copy (working copy and clip options).
  struct ReplaceClip {
    engine::clip::Clip clip;
  };
  // The clip after `edits`, recorded as one undoable update.
  struct RecordedUpdate {
    engine::clip::Clip clip;
    std::vector<engine::clip::ClipEdit> edits;
  };
  // A new clip in an empty grid cell with a first layer of this type (and
  // source, for a simple layer).
  struct CreateInCell {
    std::uint64_t column = 0;
    std::uint64_t row = 0;
    engine::clip::LayerType layer_type = engine::clip::LayerType::Simple;
    engine::clip::InputMode source = engine::clip::InputMode::Shape;
  };
  struct SelectLayer {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
  };
  struct SetLayerVisibility {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    bool visible = true;
  };
  struct DeleteLayer {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
  };
  // A new layer of this type (and source) added to the clip.
  struct AddLayer {
    std::uint64_t clip_id = 0;
    engine::clip::LayerType layer_type = engine::clip::LayerType::Simple;
    engine::clip::InputMode source = engine::clip::InputMode::Shape;
  };
  // The layer at `from` in the clip's list moved to `to` (positions from 0).
  struct MoveLayer {
    std::uint64_t clip_id = 0;
    std::size_t from = 0;
    std::size_t to = 0;
  };
  struct ConvertToDrawing {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
  };
  // A clip dragged from the deck dropped onto the edited clip's layers.
  struct DropClip {
    std::uint64_t edited_clip_id = 0;
    std::uint64_t dragged_clip_id = 0;
  };
  using Variant =
      std::variant<ReplaceClip, RecordedUpdate, CreateInCell, SelectLayer, SetLayerVisibility, DeleteLayer, DropClip,
                   AddLayer, MoveLayer, ConvertToDrawing>;
  Variant value;

  template <class A>
  requires std::is_constructible_v<Variant, A&&> ClipAction(A&& a) : value(std::forward<A>(a)) {}
  ClipAction(const ClipAction&);
  ClipAction(ClipAction&&) noexcept;
  ClipAction& operator=(const ClipAction&);
  ClipAction& operator=(ClipAction&&) noexcept;
  ~ClipAction();
};

}  // namespace quorvexia::app::ui
