#pragma once

// Playing a folder of SVG drawings: the frame for the current tick, sampled
// within the resolution's point budget and kept until the resolution changes.

#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/input/playback.hpp"
#include "engine/input/sequence_cache.hpp"
#include "engine/input/svg.hpp"

namespace quorvexia::engine::input {

class SvgSequenceHandler {
 public:
  SvgSequenceHandler(std::vector<SvgContent> frames, PlaybackState playback,
                     clip::ResolutionSetting resolution);

  SharedPathFrame generate_path_frame(float tick_rate);
  SharedPathFrame get_path_frame_at(std::size_t index);

  void keep_last_frame_only() { cache_.keep_last_frame_only(); }
  void invalidate_cache() { cache_.invalidate(); }
  void set_resolution(clip::ResolutionSetting resolution);

  const std::vector<SvgContent>& frames() const { return frames_; }
  PlaybackState& playback() { return playback_; }
  const SequenceFrameCache& cache() const { return cache_; }

 private:
  std::vector<SvgContent> frames_;
  SequenceFrameCache cache_;
  PlaybackState playback_;
  clip::ResolutionSetting resolution_;
};

}  // namespace quorvexia::engine::input
