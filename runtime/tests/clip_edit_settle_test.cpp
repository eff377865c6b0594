// Clip-edit batches settled over the test shows: the check on a copy, the
// created poller's id beside an object reply, and a creation whose receipt
// names no id.

#include <gtest/gtest.h>

#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/control_show.hpp"

namespace clip_edit_settle_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::clip_at;
using quorvexia::runtime::testing::clip_edit_token;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::Request;
using quorvexia::runtime::testing::tracked_token;
namespace clip = quorvexia::engine::clip;
namespace json = quorvexia::engine::json;

ClipEdit visibility(std::uint64_t layer_id, bool visible) {
  return ClipEdit::Layer{layer_id, clip::LayerEdit{clip::LayerEdit::SetVisibility{visible}}};
}
ClipEdit add_noise() {
  return ClipEdit::Modulation{
      clip::ModulationEdit{clip::ModulationEdit::AddModulator{{clip::NoiseParams{}}}}};
}

PipelineConfig one_clip() {
  PipelineConfig config;
  config.clips = {clip_at(1, 0, 0)};
  return config;
}

TEST(ClipEditSettle, ABatchFailingOnTheCopySendsNothing) {
  ControlShow show(one_clip());
  const clip::Clip& c = show.state.project.clips->front();
  const std::uint64_t layer = c.layers[0].id;
  std::vector<ClipEdit> edits;
  edits.push_back(visibility(layer, false));
  edits.push_back(visibility(layer + 1000, false));
  auto refused = clip_edits::poll_clip_edits_snapshot(c, std::move(edits), snapshot::Layers{1});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (ControlError{ErrorCode::LayerNotFound, "clip layer no longer exists"}));
  EXPECT_TRUE(show.pipeline->command_receipts.log().empty());
  EXPECT_TRUE(show.pipeline->clips.front().layers[0].visible);

  // The same batch without the failing edit settles with the state it made.
  auto sent = clip_edits::poll_clip_edit_snapshot(c, visibility(layer, false), snapshot::Layers{1});
  ASSERT_TRUE(sent);
  const std::string answer = reply_text(show.run(std::move(sent)));
  EXPECT_NE(answer.find(R"("visible":false)"), std::string::npos) << answer;
}

TEST(ClipEditSettle, TheCreatedPollerAddsTheNewIdToAnObjectReply) {
  ControlShow show(one_clip());
  const clip::Clip& c = show.state.project.clips->front();
  auto created =
      show.run(clip_edits::poll_clip_edit_created(c, add_noise(), snapshot::ClipModulation{1}, "modulator"));
  ASSERT_TRUE(created && *created && **created) << reply_text(created);
  const json::Value& reply = ***created;
  const auto& modulators = *reply.find("modulators")->array();
  ASSERT_EQ(modulators.size(), 1u);
  EXPECT_EQ(*reply.find("created_id"), *modulators[0].find("id"));
  EXPECT_EQ(reply.object()->front().key, "created_id");  // keys stay sorted

  // A reply without body stays without body.
  const clip::Clip& again = show.state.project.clips->front();
  auto bodiless = show.run(clip_edits::poll_clip_edit_created(again, add_noise(), Snapshot{}, "modulator"));
  EXPECT_EQ(reply_text(bodiless), "no body");
  EXPECT_EQ(show.state.project.clips->front().modulation.modulators.size(), 2u);

  // A creation that fails on the copy sends nothing.
  auto patch = ClipEdit::Modulation{clip::ModulationEdit{clip::ModulationEdit::RemoveModulator{999}}};
  // (the run above published a new state: `again` belongs to the old one)
  const clip::Clip& latest = show.state.project.clips->front();
  auto refused = clip_edits::poll_clip_edit_created(latest, patch, Snapshot{}, "modulator");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::ModulatorNotFound);
}

TEST(ClipEditSettle, ACreationReceiptWithoutAnIdFails) {
  FakeShowThread show;
  show.state.project.clips =
      std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{clip_at(1, 0, 0)});
  auto outcome = clip_edits::poll_clip_edit_created(show.state.project.clips->front(), add_noise(),
                                                    snapshot::ClipModulation{1}, "modulator");
  ASSERT_TRUE(outcome);
  Request request(std::move(*outcome));
  show.send(request.take_sent());
  ASSERT_EQ(show.received.size(), 1u);
  const std::uint64_t batch = clip_edit_token(show.received[0]);
  ASSERT_NE(batch, 0u);
  ASSERT_NE(batch, tracked_token(show.received[0]));  // a token of its own

  // The tracked command acknowledged before the batch's receipt: not yet.
  show.receipt(tracked_token(show.received[0]));
  EXPECT_EQ(reply_text(request.poll(show.publish())), "pending");
  show.clip_edit_receipt(batch, ClipEditStatus{ClipEditStatus::Kind::Applied, std::nullopt});
  EXPECT_EQ(reply_text(request.poll(show.publish())),
            "error bad_request: modulator create receipt had no id");
}

}  // namespace clip_edit_settle_test
