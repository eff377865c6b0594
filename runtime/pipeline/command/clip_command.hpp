// ClipCommand: every change to the clip grid and to the layers of a clip, in
// the order whose positions the undo and receipt rules name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/layer.hpp"
#include "engine/clip/model/layer_content.hpp"
#include "runtime/pipeline/command/box.hpp"
#include "runtime/pipeline/command/clip_edit.hpp"

namespace quorvexia::runtime {

struct PipelineCommand;

// An in-progress drawing of a draw node: its points and one word passed on
// unchanged.
struct DrawProvisional {
  std::vector<std::pair<float, float>> points;
  std::uint64_t extra = 0;
};

struct ClipCommand {
  struct ReplaceClip {
    engine::clip::Clip clip;
    std::uint64_t token = 0;  // 0: no receipt
  };
  struct ApplyClipEdits {
    std::uint64_t clip_id = 0;
    std::vector<ClipEdit> edits;
    std::uint64_t token = 0;  // 0: no receipt
  };
  struct SelectClip {
    std::uint64_t clip_id = 0;
  };
  struct SeekLayerPlayback {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    std::size_t frame = 0;
  };
  struct ReloadClipFile {
    std::uint64_t clip_id = 0;
  };
  struct PasteClip {
    engine::clip::Clip clip;  // its row and column name the target cell
  };
  struct DeleteClip {
    std::uint64_t clip_id = 0;
  };
  struct MoveClip {
    std::uint64_t clip_id = 0;
    std::size_t row = 0;
    std::size_t column = 0;
  };
  struct FocusClip {
    std::optional<std::uint64_t> clip_id;
  };
  struct RequestClipPreview {
    std::uint64_t clip_id = 0;
  };
  struct SelectPosition {
    std::size_t row = 0;
    std::size_t column = 0;
  };
  struct FocusExternalClip {
    Box<engine::clip::Clip> clip;  // empty: no external clip
  };
  struct AddLayer {
    std::uint64_t clip_id = 0;
    engine::clip::InputMode input_mode{};
    engine::clip::LayerType layer_type{};
  };
  struct InsertLayer {
    std::uint64_t clip_id = 0;
    std::optional<std::size_t> index;
    Box<engine::clip::Layer> layer;
  };
  struct AddLayerFromData {
    std::uint64_t clip_id = 0;
    Box<engine::clip::Layer> layer;
  };
  struct AddClipAsLayers {
    std::uint64_t target_clip_id = 0;
    std::uint64_t source_clip_id = 0;
  };
  struct DeleteLayer {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
  };
  struct ExtractLayerToCell {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    std::uint64_t new_clip_id = 0;
  };
  struct ExtractLayer {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    std::optional<std::size_t> columns;  // the grid width the sender shows
  };
  struct MoveLayer {
    std::uint64_t clip_id = 0;
    std::size_t from = 0;
    std::size_t to = 0;
  };
  struct SelectLayer {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
  };
  struct ConvertLayer {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    bool in_place = false;
  };
  struct ConvertLayerToDraw {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
  };
  struct RequestPhasorReset {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    std::uint64_t phasor = 0;
  };
  struct ResetPresetPhasor {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    engine::clip::ParameterOwner phasor;  // one of the five phasor owners
  };
  struct SetDrawProvisional {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    std::optional<std::uint64_t> draw_node;
    std::optional<DrawProvisional> provisional;
  };
  struct Undo {};
  struct Redo {};

  using Variant =
      std::variant<ReplaceClip, ApplyClipEdits, SelectClip, SeekLayerPlayback, ReloadClipFile, PasteClip,
                   DeleteClip, MoveClip, FocusClip, RequestClipPreview, SelectPosition, FocusExternalClip,
                   AddLayer, InsertLayer, AddLayerFromData, AddClipAsLayers, DeleteLayer, ExtractLayerToCell,
                   ExtractLayer, MoveLayer, SelectLayer, ConvertLayer, ConvertLayerToDraw, RequestPhasorReset,
                   ResetPresetPhasor, SetDrawProvisional, Undo, Redo>;
  Variant value;

  ClipCommand(Variant v);
  ClipCommand(ClipCommand&&) noexcept;
  ClipCommand& operator=(ClipCommand&&) noexcept;
  ~ClipCommand();
  std::size_t index() const { return value.index(); }

  // The command as a GUI edit, recorded for undo; a gesture token groups the
  // edits of one drag or slider movement into one undo step.
  PipelineCommand into_ui() &&;
  PipelineCommand into_ui_gesture(std::uint64_t gesture) &&;
};

// Positions that project effects, undo capture and the tracked path name.
namespace clip_command_index {
inline constexpr std::size_t kReplaceClip = 0;
inline constexpr std::size_t kApplyClipEdits = 1;
inline constexpr std::size_t kSelectClip = 2;
inline constexpr std::size_t kPasteClip = 5;
inline constexpr std::size_t kDeleteClip = 6;
inline constexpr std::size_t kFocusExternalClip = 11;
inline constexpr std::size_t kSetDrawProvisional = 25;
inline constexpr std::size_t kUndo = 26;
inline constexpr std::size_t kRedo = 27;
}  // namespace clip_command_index

}  // namespace quorvexia::runtime
