#pragma once

// Playing a folder of OBJ meshes: the frame for the current tick, sampled
// through the line sampler with the layer's camera and kept until the
// camera, an OBJ setting or the resolution changes. Used by one thread at a
// time (the show thread, or a preparation worker before hand-over).

#include <cstdint>
#include <vector>

#include "engine/clip/layer_transforms.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/input/obj/mesh.hpp"
#include "engine/input/obj/visibility.hpp"
#include "engine/input/playback.hpp"
#include "engine/input/sequence_cache.hpp"

namespace quorvexia::engine::input {

// The view of a layer camera.
obj::View view_of(const clip::Camera& camera);

// The key of a camera under which sampled frames stay valid.
std::uint64_t camera_hash(const clip::Camera& camera);

class ObjSequenceHandler {
 public:
  ObjSequenceHandler(std::vector<obj::ObjContent> frames, PlaybackState playback,
                     clip::ResolutionSetting resolution);

  // The path frame to show this tick (empty when nothing is shown).
  SharedPathFrame generate_path_frame(const clip::Camera& camera, float tick_rate);
  // Frame `index` (below the frame count), cached or freshly sampled.
  SharedPathFrame get_path_frame_at(std::size_t index, const clip::Camera& camera);

  void keep_last_frame_only() { cache_.keep_last_frame_only(); }
  void invalidate_cache() { cache_.invalidate(); }

  // Setting changes; each drops the sampled frames.
  void set_crease_angle(float degrees);
  void set_suggestive_contours(bool on);
  void set_visibility_mode(clip::ObjVisibilityMode mode);
  void set_sc_threshold(float threshold);
  void set_min_projected_chain_length(float length);
  void set_max_projected_chains(std::size_t count);
  void set_resolution(clip::ResolutionSetting resolution);

  const std::vector<obj::ObjContent>& frames() const { return frames_; }
  PlaybackState& playback() { return playback_; }
  const SequenceFrameCache& cache() const { return cache_; }

 private:
  template <class F>
  void change_every_frame(F&& change);

  std::vector<obj::ObjContent> frames_;
  SequenceFrameCache cache_;
  PlaybackState playback_;
  std::uint64_t camera_hash_ = 0;
  clip::ResolutionSetting resolution_;
};

}  // namespace quorvexia::engine::input
