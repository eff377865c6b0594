#include <gtest/gtest.h>

#include <string>

#include "engine/input/obj_sequence_handler.hpp"

namespace quorvexia::engine::input {
namespace input_obj_sequence_handler_test {

std::vector<obj::ObjContent> two_triangles() {
  std::vector<obj::ObjContent> frames;
  for (float size : {1.0f, 2.0f})
    frames.push_back(*obj::build_obj_content({0, 0, 0, 0, size, 0, 1, 0, 0}, {0, 1, 2}, {}));
  return frames;
}

TEST(InputObjSequenceHandler, CameraMovesBelowAHundredthKeepTheCachedFrames) {
  ObjSequenceHandler h(two_triangles(), PlaybackState(std::nullopt, 0.0f), clip::ResolutionSetting::High);
  clip::Camera camera;
  camera.pan = 10.001f;
  const SharedPathFrame first = h.generate_path_frame(camera, 50.0f);
  ASSERT_FALSE(first->empty());
  camera.pan = 10.004f;
  EXPECT_EQ(h.generate_path_frame(camera, 50.0f), first);
  camera.pan = 10.01f;
  const SharedPathFrame moved = h.generate_path_frame(camera, 50.0f);
  EXPECT_NE(moved, first);
  EXPECT_FALSE(first->empty());  // a frame handed out stays valid
  h.set_crease_angle(45.0f);
  EXPECT_NE(h.generate_path_frame(camera, 50.0f), moved);
}

TEST(InputObjSequenceHandler, EverySettingChangeReachesEveryFrameAndDropsTheSampledOnes) {
  ObjSequenceHandler h(two_triangles(), PlaybackState(std::nullopt, 1.0f), clip::ResolutionSetting::High);
  const clip::Camera camera;
  SharedPathFrame before = h.get_path_frame_at(1, camera);
  const struct {
    const char* change;
    void (*apply)(ObjSequenceHandler&);
  } cases[] = {
      {"visibility",
       [](ObjSequenceHandler& x) { x.set_visibility_mode(clip::ObjVisibilityMode::HiddenLine); }},
      {"contours", [](ObjSequenceHandler& x) { x.set_suggestive_contours(true); }},
      {"threshold", [](ObjSequenceHandler& x) { x.set_sc_threshold(0.5f); }},
      {"chain length", [](ObjSequenceHandler& x) { x.set_min_projected_chain_length(0.25f); }},
      {"chain count", [](ObjSequenceHandler& x) { x.set_max_projected_chains(3); }},
      {"resolution", [](ObjSequenceHandler& x) { x.set_resolution(clip::ResolutionSetting::Low); }},
  };
  for (const auto& c : cases) {
    c.apply(h);
    const SharedPathFrame after = h.get_path_frame_at(1, camera);
    EXPECT_NE(after, before) << c.change;
    before = after;
  }
  for (const obj::ObjContent& f : h.frames()) {
    EXPECT_EQ(f.visibility_mode, clip::ObjVisibilityMode::HiddenLine);
    EXPECT_TRUE(f.suggestive_contours);
    EXPECT_EQ(f.sc_threshold, 0.5f);
    EXPECT_EQ(f.min_projected_chain_length, 0.25f);
    EXPECT_EQ(f.max_projected_chains, 3u);
  }
  // The resolution it already has keeps what was sampled.
  h.set_resolution(clip::ResolutionSetting::Low);
  EXPECT_EQ(h.get_path_frame_at(1, camera), before);
}

TEST(InputObjSequenceHandler, WithoutTheFrameCacheOnlyTheLastFrameIsKept) {
  ObjSequenceHandler h(two_triangles(), PlaybackState(std::nullopt, 1.0f), clip::ResolutionSetting::High);
  h.keep_last_frame_only();
  EXPECT_EQ(h.cache().slot_count(), 0u);
  const clip::Camera camera;
  const SharedPathFrame f0 = h.get_path_frame_at(0, camera);
  EXPECT_EQ(h.get_path_frame_at(0, camera), f0);
  h.get_path_frame_at(1, camera);
  EXPECT_NE(h.get_path_frame_at(0, camera), f0);  // sampled anew
}

}  // namespace input_obj_sequence_handler_test
}  // namespace quorvexia::engine::input
