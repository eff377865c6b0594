#include "app/ui/preview_input.hpp"

#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app::ui {

PreviewInput make_preview_input(const runtime::PipelineState& state, std::optional<std::uint64_t> main_clip,
                                const PreviewSizes& sizes, const MainPreviewSettings& settings,
                                std::unordered_map<std::uint32_t, float> window_sizes,
                                std::optional<BeamViewInput> beam_view) {
  PreviewInput input;
  input.beam_view = beam_view;
  if (main_clip && state.clip_frames) {
    if (const auto it = state.clip_frames->find(*main_clip); it != state.clip_frames->end())
      input.main_preview = MainPreviewRequest{it->second,         sizes.main_width,           sizes.main_height,
                                              settings.line_width, settings.laser_limitations, settings.velocity_dimming};
  }
  input.group_frames = state.group_frames;
  input.group_opacity = state.group_opacity;
  input.window_sizes = std::move(window_sizes);
  input.group_preview_size = sizes.group_side;
  return input;
}

}  // namespace quorvexia::app::ui
