// The clip preview request: settled by the state that lists the clip as
// rendered, or after a second (on an injected clock) without it.

#include <gtest/gtest.h>

#include "engine/clip/model/clip.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/clip_grid.hpp"
#include "runtime/control/dispatch/clip_preview.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "support/control_show.hpp"
#include "support/manual_clock.hpp"

namespace clip_preview_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::ManualClock;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::Request;
namespace json = quorvexia::engine::json;
namespace clip = quorvexia::engine::clip;
using namespace std::chrono_literals;

struct PreviewShow {
  FakeShowThread show;
  ManualClock clock;
  std::array<double, 2> timings{};
  clip::Clip only = clip::Clip::make_default().value();

  PreviewShow() {
    show.state.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{only});
  }

  // The request applied, sent and acknowledged.
  Request request(std::uint64_t id) {
    RenderClipPreviewMutation preview(id);
    preview.clock = &clock;
    auto applied = std::move(preview).apply(ControlContext{show.publish(), timings});
    EXPECT_TRUE(applied.has_value());
    Request r(std::move(*applied));
    show.send(r.take_sent());
    show.acknowledge_all();
    return r;
  }
  const PipelineState& publish(std::vector<std::uint64_t> rendered) {
    show.state.preview_rendered_clips =
        rendered.empty() ? nullptr : std::make_shared<const std::vector<std::uint64_t>>(std::move(rendered));
    return show.publish();
  }
};

TEST(ClipPreview, RenderedWhenAStateListsTheClip) {
  PreviewShow s;
  Request r = s.request(s.only.id);
  EXPECT_EQ(reply_text(r.poll(s.publish({}))), "pending");
  s.clock.advance(900ms);
  EXPECT_EQ(reply_text(r.poll(s.publish({s.only.id + 1}))), "pending");
  EXPECT_EQ(reply_text(r.poll(s.publish({s.only.id + 1, s.only.id}))), "{\"rendered\":true}");
}

TEST(ClipPreview, NotListedWithinASecondIsNotRenderedNotAnError) {
  PreviewShow s;
  Request r = s.request(s.only.id);
  s.clock.advance(999ms);
  EXPECT_EQ(reply_text(r.poll(s.publish({}))), "pending");
  s.clock.advance(1ms);
  EXPECT_EQ(reply_text(r.poll(s.publish({}))), "{\"rendered\":false}");
  // Settled: a later listing changes nothing.
  EXPECT_EQ(reply_text(r.poll(s.publish({s.only.id}))), "{\"rendered\":false}");

  RenderClipPreviewMutation missing(s.only.id + 7);
  auto refused = std::move(missing).apply(ControlContext{s.show.publish(), s.timings});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "clip " + std::to_string(s.only.id + 7) + " not found");
  EXPECT_EQ(refused.error().code, ErrorCode::ClipNotFound);
}

TEST(ClipPreview, TheShowLeasesTheClipAndListsItsRenderOnce) {
  ControlShow show;
  CreateClipMutation create;
  create.cell = clip::GridCell{0, 0};
  ASSERT_TRUE(show.run(std::move(create).apply(show.context())).value().has_value());
  const std::uint64_t id = show.context().clips()[0].id;

  RenderClipPreviewMutation preview(id);
  auto applied = std::move(preview).apply(show.context());
  ASSERT_TRUE(applied.has_value());
  Request r(std::move(*applied));
  show.send(r.take_sent());
  EXPECT_TRUE(show.pipeline->sources.preview_leases.holds(id));

  // A served lease is listed by the next state only.
  show.pipeline->sources.preview_leases.served_clips.push_back(id);
  EXPECT_EQ(reply_text(r.poll(show.publish())), "{\"rendered\":true}");
  EXPECT_EQ(show.publish().preview_rendered_clips, nullptr);
}

}  // namespace clip_preview_test
