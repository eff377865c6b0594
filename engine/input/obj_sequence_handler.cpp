#include "engine/input/obj_sequence_handler.hpp"

#include "engine/input/obj/sampler.hpp"
#include "engine/input/obj_sequence.hpp"

namespace quorvexia::engine::input {

obj::View view_of(const clip::Camera& c) {
  return obj::make_view(c.pan, c.tilt, c.roll, c.translate_x, c.translate_y, c.translate_z);
}

std::uint64_t camera_hash(const clip::Camera& c) {
  return camera_hash(c.pan, c.tilt, c.roll, c.translate_x, c.translate_y, c.translate_z);
}

ObjSequenceHandler::ObjSequenceHandler(std::vector<obj::ObjContent> frames, PlaybackState playback,
                                       clip::ResolutionSetting resolution)
    : frames_(std::move(frames)), cache_(frames_.size()), playback_(playback), resolution_(resolution) {}

SharedPathFrame ObjSequenceHandler::generate_path_frame(const clip::Camera& camera, float tick_rate) {
  const std::uint64_t hash = camera_hash(camera);
  if (hash != camera_hash_) {
    camera_hash_ = hash;
    cache_.invalidate();
  }
  const auto index = playback_.next_frame_to_show(frames_.size(), tick_rate);
  if (!index) return std::make_shared<const PathFrame>();
  return get_path_frame_at(*index, camera);
}

SharedPathFrame ObjSequenceHandler::get_path_frame_at(std::size_t index, const clip::Camera& camera) {
  return cache_.get(index,
                    [&] { return obj::sample_to_path_frame(frames_[index], resolution_, view_of(camera)); });
}

template <class F>
void ObjSequenceHandler::change_every_frame(F&& change) {
  for (obj::ObjContent& f : frames_) change(f);
  cache_.invalidate();
}

void ObjSequenceHandler::set_crease_angle(float degrees) {
  change_every_frame([&](obj::ObjContent& f) { f.set_crease_angle(degrees); });
}
void ObjSequenceHandler::set_suggestive_contours(bool on) {
  change_every_frame([&](obj::ObjContent& f) { f.suggestive_contours = on; });
}
void ObjSequenceHandler::set_visibility_mode(clip::ObjVisibilityMode mode) {
  change_every_frame([&](obj::ObjContent& f) { f.visibility_mode = mode; });
}
void ObjSequenceHandler::set_sc_threshold(float threshold) {
  change_every_frame([&](obj::ObjContent& f) { f.sc_threshold = threshold; });
}
void ObjSequenceHandler::set_min_projected_chain_length(float length) {
  change_every_frame([&](obj::ObjContent& f) { f.min_projected_chain_length = length; });
}
void ObjSequenceHandler::set_max_projected_chains(std::size_t count) {
  change_every_frame([&](obj::ObjContent& f) { f.max_projected_chains = count; });
}
void ObjSequenceHandler::set_resolution(clip::ResolutionSetting resolution) {
  if (resolution == resolution_) return;
  resolution_ = resolution;
  cache_.invalidate();
}

}  // namespace quorvexia::engine::input
