// File errors copied into the clip data and file-layer loop durations.
#include "runtime/pipeline/clips/health.hpp"

namespace quorvexia::runtime {

namespace {

const engine::clip::FileSettings* file_source(const engine::clip::Layer& layer) {
  const auto* simple = std::get_if<engine::clip::SimpleLayerCommon>(&layer.content.variant());
  return simple == nullptr ? nullptr : simple->source.get_if<engine::clip::FileSettings>();
}

}  // namespace

bool sync_file_errors(std::vector<engine::clip::Clip>& clips, const ClipHandlers& handlers) {
  if (clips.empty() || handlers.empty()) return false;
  bool changed = false;
  for (engine::clip::Clip& clip : clips) {
    const auto handler = handlers.find(clip.id);
    if (handler == handlers.end()) continue;
    for (std::size_t i = 0; i < clip.layers.size(); ++i) {
      const engine::clip::FileSettings* file = file_source(clip.layers[i]);
      if (file == nullptr) continue;
      const std::optional<std::string> current = handler->second->layer_file_error(clip.layers[i].id);
      if (current == file->file_error) continue;
      auto* writable =
          std::get_if<engine::clip::SimpleLayerCommon>(&clip.layers.make_mut()[i].content.variant())
              ->source.get_if<engine::clip::FileSettings>();
      writable->file_error = current;
      changed = true;
    }
  }
  return changed;
}

std::unordered_map<std::uint64_t, double> clip_layer_file_frame_durations(const ClipHandlers& handlers,
                                                                          const engine::clip::Clip& clip,
                                                                          std::uint32_t fallback_fps) {
  std::unordered_map<std::uint64_t, double> out;
  const auto handler = handlers.find(clip.id);
  if (handler == handlers.end()) return out;
  for (const engine::clip::Layer& layer : clip.layers) {
    if (!layer.visible) continue;
    const auto info = handler->second->playback_loop_info(layer.id, static_cast<float>(fallback_fps));
    if (info && info->frames > 0 && info->rate > 0.0f) {
      out.emplace(layer.id, static_cast<double>(info->frames) / static_cast<double>(info->rate));
    }
  }
  return out;
}

}  // namespace quorvexia::runtime
