#include <gtest/gtest.h>

#include <cstring>

#include "engine/clip_handler/node_graph_runtime.hpp"
#include "engine/input/handler/file_handler.hpp"
#include "engine/tests/clip_handler_test_support.hpp"
#include "engine/tests/log_capture.hpp"
#include "engine/tests/temp_dir.hpp"

namespace clip_handler_layer_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::clip_handler;
using namespace quorvexia::engine::clip_handler::fixtures;

AuthoredPoint lit(float x, float y) { return AuthoredPoint{x, y, 255, 255, 255, false}; }

std::size_t warnings(const quorvexia::engine::test::LogCapture& logs, const std::string& text) {
  std::size_t n = 0;
  for (const auto& r : logs.records())
    if (r.level == log::Level::Warn && r.message.find(text) != std::string::npos) ++n;
  return n;
}

// An ILDA file of `frames` frames, one true-colour point each.
std::vector<std::uint8_t> ilda(int frames) {
  std::vector<std::uint8_t> b;
  for (int f = 0; f <= frames; ++f) {
    const int records = f < frames ? 1 : 0;
    const std::size_t at = b.size();
    b.resize(at + 32, 0);
    std::memcpy(b.data() + at, "ILDA", 4);
    b[at + 7] = 5;
    b[at + 25] = static_cast<std::uint8_t>(records);
    if (records) b.insert(b.end(), {0, 0, 0, 0, 0x00, 255, 255, 255});
  }
  return b;
}

clip::Layer file_layer(std::uint64_t id, const std::string& path, bool graph_mode) {
  clip::Layer l = shape_layer(id);
  l.content.common_mut().set_file_source(path);
  if (graph_mode)
    l.content = clip::LayerContent(clip::NodeGraphLayer{l.content.common(), pass_through_graph()});
  return l;
}

TEST(ClipLayerTick, AFailingGraphWarnsRateLimitedAndRecovers) {
  quorvexia::engine::test::LogCapture logs;
  ClipHandler clip =
      ClipHandler::make(clip_of({stream_layer(1, 1.0f, true, graph::NodeGraph{}), stream_layer(2)}));
  feed(clip, 2, run({lit(-0.5f, 0.0f), lit(0.5f, 0.0f)}));
  for (int i = 0; i <= 600; ++i) clip.process_tick(tick_at(i / 60.0));  // 10 s at 60 ticks a second
  EXPECT_EQ(warnings(logs, "NodeGraph eval skipped: graph failed to compile"), 2u);
  EXPECT_FALSE(clip.layer(1)->frame);
  EXPECT_FALSE(clip.layer(1)->point_frame);
  EXPECT_TRUE(clip.layer(2)->frame);  // the other layer goes on
  EXPECT_EQ(clip.frame().get(), clip.layer(2)->frame.get());
  clip.sync(clip_of({stream_layer(1), stream_layer(2)}));
  clip.process_tick(tick_at(11.0));
  EXPECT_TRUE(logs.contains(log::Level::Info, "NodeGraph compiles again after 601 failed ticks"));
}

TEST(ClipLayerTick, LaserPassSeesItsLaser) {
  graph::test::GraphBuilder b;
  const auto src = b.add(graph::kinds::Ndi{});
  const auto out = b.add(graph::kinds::Output{});
  const auto laser = b.add(graph::kinds::LaserIndex{});
  b.wire(out, "frame", src, "frame").wire(out, "shift_x", laser, "normalized");
  b.wire(out, "scale_x", laser, "count").wire(out, "shift_y", laser, "index");
  ClipHandler clip = ClipHandler::make(clip_of({stream_layer(1, 1.0f, true, b.graph(out))}));
  feed(clip, 1, run({lit(0.0f, 0.0f), lit(0.1f, 0.0f)}));
  clip.process_tick(tick_at(0.0));
  EXPECT_TRUE(clip.is_laser_dependent());
  const auto& tick = authored(*clip.frame()).points;
  EXPECT_FLOAT_EQ(tick[1].x, 0.1f);  // no laser: index 0, count 1, position 0
  std::optional<FrameGraph> f =
      clip.evaluate_for_laser(LaserContext::member(2, 3), AudioTable{}, SpectrumTable{});
  ASSERT_TRUE(f);
  const auto& pts = authored(*f).points;
  EXPECT_FLOAT_EQ(pts[0].x, 1.0f);             // position 1.0
  EXPECT_FLOAT_EQ(pts[1].x - pts[0].x, 0.3f);  // count 3
  EXPECT_FLOAT_EQ(pts[0].y, 2.0f);             // index 2

  clip.sync(clip_of({stream_layer(1, 1.0f, false, b.graph(out))}));
  EXPECT_FALSE(clip.is_laser_dependent());
}

TEST(ClipLayerTick, LiveVideoIsDroppedAfterHalfASecondAndRepeatsAreSubmittedOnce) {
  clip::Layer l = shape_layer(1);
  l.content.common_mut().set_input_mode(clip::InputMode::Ndi);
  ClipHandler clip = ClipHandler::make(clip_of({l}));
  LayerHandler& h = *clip.layer(1);
  auto pixels = std::make_shared<const std::vector<std::uint8_t>>(16, 255);
  auto frame = std::make_shared<const NdiFrame>(NdiFrame{pixels, std::nullopt, 2, 2});
  h.receive_ndi_frame(frame);
  EXPECT_TRUE(h.frame_submitted);
  h.frame_submitted = false;
  h.receive_ndi_frame(frame);
  EXPECT_TRUE(h.frame_received);
  EXPECT_FALSE(h.frame_submitted);  // the same pixels are not submitted again
  clip.process_tick(tick_at(1.0));
  h.pending_since.reset();  // as if the vectorizer had answered
  clip.process_tick(tick_at(1.5));
  EXPECT_TRUE(h.latest_raster);
  clip.process_tick(tick_at(1.5 + 1.0 / 60.0));
  EXPECT_FALSE(h.latest_raster);

  // Geometry for a layer without a stream input is dropped.
  h.receive_laser_receiver_geometry(run({lit(0, 0)}));
  EXPECT_FALSE(h.receiver_geometry);
}

TEST(ClipLayerTick, ObjFilesNeedSimpleModeWithoutCameraAutomation) {
  quorvexia::engine::test::TempDir dir;
  const std::string obj = dir.write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  ClipHandler clip = ClipHandler::make(clip_of({file_layer(1, obj, true)}));
  clip.process_tick(tick_at(0.0));
  ASSERT_NE(clip.layer(1)->file(), nullptr);
  ASSERT_NE(clip.layer(1)->file()->notice(), nullptr);
  EXPECT_STREQ(clip.layer(1)->file()->notice(),
               "OBJ output requires Simple mode; Node Graph projection cannot share the contour camera");
  EXPECT_FALSE(clip.layer(1)->frame);

  clip.sync(clip_of({file_layer(1, obj, false)}));
  const auto pan = clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Camera),
                                            clip::ParameterType::CameraPan);
  clip.set_automation_overrides({{pan, 0.5f}}, {});
  clip.process_tick(tick_at(0.1));
  EXPECT_STREQ(
      clip.layer(1)->file()->notice(),
      "OBJ output is disabled while camera automation is active; remove camera automation to restore "
      "output");
  clip.clear_automation_overrides();
  clip.process_tick(tick_at(0.2));
  EXPECT_EQ(clip.layer(1)->file()->notice(), nullptr);
}

TEST(ClipLayerPlayback, SeekingAndLoopInformation) {
  quorvexia::engine::test::TempDir dir;
  const std::string path = dir.write("ten.ild", ilda(10));
  ClipHandler clip = ClipHandler::make(clip_of({file_layer(1, path, false)}));
  LayerHandler& h = *clip.layer(1);
  ASSERT_TRUE(h.playback_info());
  EXPECT_EQ(h.playback_info()->frame_count, 10u);
  h.seek_playback(25);
  EXPECT_EQ(h.playback_info()->current_frame, 9u);
  EXPECT_TRUE(clip.playback_info());
  EXPECT_EQ(h.playback_loop_info(25.0f), (LoopInfo{10, 25.0f}));

  // The file's own rate when it has one, else the default, times the speed.
  struct Rate {
    std::optional<float> own;
    float speed;
    float reported;
  };
  for (const Rate& r :
       {Rate{30.0f, 0.5f, 15.0f}, Rate{std::nullopt, 0.5f, 12.5f}, Rate{30.0f, 1.0f, 30.0f}}) {
    clip::Layer l = file_layer(1, path, false);
    auto& settings = *l.content.common_mut().source.get_if<clip::FileSettings>();
    settings.ilda_frame_rate = r.own;
    settings.ilda_speed = r.speed;
    ClipHandler c = ClipHandler::make(clip_of({l}));
    c.process_tick(tick_at(0.0));
    EXPECT_EQ(c.layer(1)->playback_loop_info(25.0f), (LoopInfo{10, r.reported})) << r.speed;
  }

  // A shape layer has no playback.
  ClipHandler shape = ClipHandler::make(clip_of({shape_layer(1)}));
  EXPECT_FALSE(shape.layer(1)->playback_loop_info(25.0f));
  shape.layer(1)->seek_playback(3);
}

TEST(ClipLayerPlayback, ASimpleFileLayerDrawsItsFramesThroughThePreset) {
  quorvexia::engine::test::TempDir dir;
  const std::string path = dir.write("ten.ild", ilda(10));
  ClipHandler clip = ClipHandler::make(clip_of({file_layer(1, path, false)}));
  clip.process_tick(tick_at(0.0));
  const LayerHandler& h = *clip.layer(1);
  EXPECT_TRUE(h.source_frame);
  EXPECT_TRUE(h.frame);
  EXPECT_EQ(h.source_cache.frame, h.source_frame);
  EXPECT_GE(h.source_revision, 1u);
}

}  // namespace clip_handler_layer_test
