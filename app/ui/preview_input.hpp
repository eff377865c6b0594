// The preview worker's input for one GUI frame, made from the newest
// published state: reference counts only, never a copied frame.
//
// Thread ownership: the GUI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "app/ui/preview_worker.hpp"

namespace quorvexia::runtime {
struct PipelineState;
}

namespace quorvexia::app::ui {

// The preview preferences the main preview's geometry follows.
struct MainPreviewSettings {
  float line_width = 2.0f;
  bool laser_limitations = false;
  bool velocity_dimming = false;
};

// `main_clip` is the clip the main preview shows (the edited clip); the main
// request is absent when the state holds no frame for it.
PreviewInput make_preview_input(const runtime::PipelineState& state, std::optional<std::uint64_t> main_clip,
                                const PreviewSizes& sizes, const MainPreviewSettings& settings,
                                std::unordered_map<std::uint32_t, float> window_sizes = {},
                                std::optional<BeamViewInput> beam_view = std::nullopt);

}  // namespace quorvexia::app::ui
