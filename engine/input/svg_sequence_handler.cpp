#include "engine/input/svg_sequence_handler.hpp"

#include "engine/clip/shape_settings.hpp"

namespace quorvexia::engine::input {

SvgSequenceHandler::SvgSequenceHandler(std::vector<SvgContent> frames, PlaybackState playback,
                                       clip::ResolutionSetting resolution)
    : frames_(std::move(frames)), cache_(frames_.size()), playback_(playback), resolution_(resolution) {}

SharedPathFrame SvgSequenceHandler::generate_path_frame(float tick_rate) {
  const auto index = playback_.next_frame_to_show(frames_.size(), tick_rate);
  if (!index) return std::make_shared<const PathFrame>();
  return get_path_frame_at(*index);
}

SharedPathFrame SvgSequenceHandler::get_path_frame_at(std::size_t index) {
  return cache_.get(index, [&] {
    const SvgContent& frame = frames_[index];
    return frame.sample_to_path_frame(clip::point_count(resolution_, frame.total_length));
  });
}

void SvgSequenceHandler::set_resolution(clip::ResolutionSetting resolution) {
  if (resolution == resolution_) return;
  resolution_ = resolution;
  cache_.invalidate();
}

}  // namespace quorvexia::engine::input
