// The macro-assignment request over the test shows: the checks before
// anything is sent, the layer an assignment is made on, ranges kept within
// a target's bounds, and the assignment list answered from the state the
// batch made.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/graph/catalog/catalog.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/macro_assignments.hpp"
#include "support/control_show.hpp"

namespace macro_assignment_requests_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::macro_assignments;
using quorvexia::runtime::testing::clip_at;
using quorvexia::runtime::testing::clip_edit_token;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::Request;
using quorvexia::runtime::testing::tracked_token;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
namespace json = quorvexia::engine::json;

constexpr std::uint64_t kClip = 1;
constexpr std::uint64_t kBareClip = 2;
constexpr std::uint64_t kOtherClip = 3;
constexpr std::uint64_t kGraphLayer = 70;
constexpr std::uint64_t kSimpleLayer = 71;
constexpr std::uint64_t kOtherClipLayer = 80;

const clip::MacroTarget kSaturation =
    clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Color), clip::ParameterType::ColorSaturation);
const clip::MacroTarget kHue =
    clip::MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Color), clip::ParameterType::ColorHue);

clip::Layer layer_with_id(std::uint64_t id, bool graph_content) {
  clip::Layer layer;
  layer.id = id;
  if (graph_content) {
    // The default graph and one node of every kind, so that some input has
    // no bounds of its own.
    graph::NodeGraph g = graph::NodeGraph::default_graph();
    for (const auto& entry : graph::catalog::entries()) (void)g.add_node(entry.constructor(), {0.0f, 0.0f});
    layer.content = clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, std::move(g)});
  }
  return layer;
}

// A clip with a node-graph layer and a simple one, a clip without layers and
// another clip.
PipelineConfig macro_show() {
  PipelineConfig config;
  clip::Clip c = clip_at(kClip, 0, 0);
  c.layers = clip::LayerList({layer_with_id(kGraphLayer, true), layer_with_id(kSimpleLayer, false)});
  clip::Clip bare = clip_at(kBareClip, 0, 1);
  bare.layers = clip::LayerList();
  clip::Clip other = clip_at(kOtherClip, 0, 2);
  other.layers = clip::LayerList({layer_with_id(kOtherClipLayer, false)});
  config.clips = {c, bare, other};
  return config;
}

const clip::Clip& clip_of(const ControlShow& show, std::uint64_t id = kClip) {
  for (const auto& c : *show.state.project.clips)
    if (c.id == id) return c;
  throw std::runtime_error("no such clip");
}

EditMacroAssignmentMutation request(std::size_t macro_index, MacroAssignmentOp op,
                                    std::optional<std::uint64_t> clip_id = kClip) {
  EditMacroAssignmentMutation m;
  m.clip_id = clip_id;
  m.macro_index = macro_index;
  m.op = std::move(op);
  return m;
}

// An update of the slot with the fields given.
Update update(std::optional<std::uint64_t> layer, clip::MacroTarget target,
              std::optional<std::array<float, 2>> range = std::nullopt, std::optional<bool> inverted = std::nullopt,
              std::optional<bool> all_layers = std::nullopt) {
  Update u;
  u.layer_id = layer;
  u.target = std::move(target);
  u.range = range;
  u.inverted = inverted;
  u.all_layers = all_layers;
  return u;
}

std::vector<ClipEdit> sent_edits(const MutationResult& outcome) {
  const auto& poll = std::get<outcome::Poll>(outcome->value);
  const auto* clip_command = std::get_if<PipelineCommand::Clip>(&poll.command.value);
  return std::get<ClipCommand::ApplyClipEdits>(clip_command->command->value).edits;
}

// A scalar input of the graph layer's nodes that has no bounds of its own.
std::optional<clip::MacroTarget> unbounded_input(const clip::Clip& c) {
  const graph::NodeGraph& g = *c.layers.find(kGraphLayer)->content.graph();
  for (const graph::NodeSpec& node : g.nodes()) {
    for (const graph::InputSpec& input : graph::schema_for(node.kind).inputs) {
      if (input.port_type != graph::PortType::Scalar) continue;
      auto target = clip::MacroTarget::node_input(node.stable_id, std::string(input.key));
      if (!c.macro_target_bounds(target, kGraphLayer)) return target;
    }
  }
  return std::nullopt;
}

TEST(MacroAssignmentRequest, RefusesBeforeSendingInTheOrderOfItsChecks) {
  ControlShow show(macro_show());
  struct Case {
    std::string_view what;
    EditMacroAssignmentMutation m;
    std::string_view answer;
  };
  Case cases[] = {
      {"unknown clip", request(6, Update{}, 404), "clip_not_found: clip 404 not found"},
      {"macro 7", request(6, Update{}), "macro_out_of_range: macro index 7 out of range (1-6)"},
      {"no layers", request(0, Assign{std::nullopt, kHue}, kBareClip), "layer_not_found: clip has no layers"},
      {"empty update", request(0, update(kSimpleLayer, kHue)),
       "bad_request: update needs at least one of range, inverted, all_layers"},
      {"update of nothing assigned", request(0, update(kSimpleLayer, kHue, std::nullopt, true)),
       "macro_assignment_not_found: macro assignment no longer exists"},
      {"removal of nothing assigned", request(0, Remove{kSimpleLayer, kHue}),
       "macro_assignment_not_found: macro assignment no longer exists"},
      {"a frame input", request(0, Assign{kGraphLayer, clip::MacroTarget::node_input(2, "frame")}),
       "bad_request: clip edit target rejected the value"},
  };
  for (Case& c : cases) {
    EXPECT_EQ(error_text(std::move(c.m).apply(show.context())), c.answer) << c.what;
  }
  show.state.selected_clip_id.reset();
  EXPECT_EQ(error_text(request(0, Assign{std::nullopt, kHue}, std::nullopt).apply(show.context())),
            "clip_not_found: no clip selected");
  // Macro 6 is the last one there is.
  EXPECT_TRUE(request(5, Assign{std::nullopt, kHue}).apply(show.context()));
}

TEST(MacroAssignmentRequest, AssignsOnTheChosenLayerAndListsTheNewAssignmentLast) {
  ControlShow show(macro_show());
  struct Case {
    std::optional<std::uint64_t> layer_id;
    std::optional<std::uint64_t> selected;
    clip::MacroTarget target;
    std::uint64_t assigned_layer;
  };
  const Case cases[] = {
      // The selected layer is another clip's: this clip's first layer.
      {std::nullopt, kOtherClipLayer, kHue, kGraphLayer},
      {std::nullopt, kSimpleLayer, kSaturation, kSimpleLayer},
      {kGraphLayer, kSimpleLayer, kSaturation, kGraphLayer},
  };
  std::size_t count = 0;
  for (const Case& c : cases) {
    show.state.selected_layer_id = c.selected;
    auto reply = show.run(request(1, Assign{c.layer_id, c.target}).apply(show.context()));
    ASSERT_TRUE(reply && *reply && **reply) << reply_text(reply);
    const json::Value& body = ***reply;
    EXPECT_EQ(*body.find("macro"), json::Value(std::uint64_t{2}));
    const json::Array& list = *body.find("assignments")->array();
    ASSERT_EQ(list.size(), ++count);
    EXPECT_EQ(*list.back().find("layer_id"), json::Value(c.assigned_layer));
    EXPECT_EQ(clip_of(show).macros.links[1].params.back().layer_id, c.assigned_layer);
  }
  auto reply = show.run(request(1, Remove{kSimpleLayer, kSaturation}).apply(show.context()));
  ASSERT_TRUE(reply && *reply && **reply) << reply_text(reply);
  EXPECT_EQ(json::to_text(*(***reply).find("assignments")),
            R"([{"all_layers":false,"inverted":false,"layer_id":70,"range":[0.0,360.0],)"
            R"("slot":{"layer_id":70,"target":{"owner":"Color","param":"ColorHue"}},)"
            R"("target":{"owner":"Color","param":"ColorHue"}},)"
            R"({"all_layers":false,"inverted":false,"layer_id":70,"range":[0.0,1.0],)"
            R"("slot":{"layer_id":70,"target":{"owner":"Color","param":"ColorSaturation"}},)"
            R"("target":{"owner":"Color","param":"ColorSaturation"}}])");
}

TEST(MacroAssignmentRequest, UpdateKeepsARangeWithinTheTargetsBoundsAndSendsOneEditPerField) {
  ControlShow show(macro_show());
  const auto open = unbounded_input(clip_of(show));
  ASSERT_TRUE(open);
  ASSERT_EQ(clip_of(show).macro_target_bounds(kSaturation, kSimpleLayer), (std::array<float, 2>{0.0f, 1.0f}));
  ASSERT_TRUE(show.run(request(0, Assign{kSimpleLayer, kSaturation}).apply(show.context())).value());
  ASSERT_TRUE(show.run(request(0, Assign{kGraphLayer, *open}).apply(show.context())).value());

  struct Case {
    clip::MacroTarget target;
    std::uint64_t layer;
    std::array<float, 2> range;
    std::array<float, 2> stored;
  };
  const Case cases[] = {
      {kSaturation, kSimpleLayer, {-10.0f, 10.0f}, {0.0f, 1.0f}},
      {kSaturation, kSimpleLayer, {0.8f, 0.2f}, {0.8f, 0.2f}},
      {*open, kGraphLayer, {-10.0f, 10.0f}, {-10.0f, 10.0f}},
  };
  for (const Case& c : cases) {
    auto reply = show.run(request(0, update(c.layer, c.target, c.range)).apply(show.context()));
    ASSERT_TRUE(reply && *reply) << reply_text(reply);
    const auto& params = clip_of(show).macros.links[0].params;
    const auto it = std::ranges::find(params, c.target, &clip::MacroParam::target);
    ASSERT_NE(it, params.end());
    EXPECT_EQ(it->range, c.stored);
  }

  auto inverted = request(0, update(kSimpleLayer, kSaturation, std::nullopt, true));
  auto outcome = std::move(inverted).apply(show.context());
  ASSERT_TRUE(outcome);
  const auto edits = sent_edits(outcome);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0], (ClipEdit(ClipEdit::Macro{0, clip::MacroEdit{clip::MacroEdit::SetInverted{
                                                       clip::MacroSlot{kSaturation, kSimpleLayer}, true}}})));

  auto all = request(0, update(kSimpleLayer, kSaturation, std::array<float, 2>{0.1f, 0.9f}, false, true));
  auto three = std::move(all).apply(show.context());
  ASSERT_TRUE(three);
  EXPECT_EQ(sent_edits(three).size(), 3u);
  auto reply = show.run(std::move(three));
  ASSERT_TRUE(reply && *reply && **reply) << reply_text(reply);
  const json::Value& first = (***reply).find("assignments")->array()->front();
  EXPECT_EQ(*first.find("all_layers"), json::Value(true));
  EXPECT_EQ(*first.find("slot")->find("layer_id"), json::Value());  // global now
}

TEST(MacroAssignmentRequest, SettlesOnItsReceiptAndNoticesAClipThatWent) {
  const std::vector<std::pair<ClipEditStatus, std::string>> receipts = {
      {ClipEditStatus{ClipEditStatus::Kind::Applied, std::nullopt}, "error clip_not_found: clip no longer exists"},
      {ClipEditStatus{ClipEditStatus::Kind::PartiallyApplied, std::nullopt},
       "error bad_request: clip edit partially applied; authoritative state must be re-read"},
      {ClipEditStatus{ClipEditStatus::Kind::EditFailed, ClipEditError{ClipEditError::MacroAssignmentNotFound{}}},
       "error macro_assignment_not_found: macro assignment no longer exists"},
  };
  for (const auto& [status, answer] : receipts) {
    FakeShowThread show;
    show.state.project.clips = std::make_shared<const std::vector<clip::Clip>>(macro_show().clips);
    std::array<double, 2> timings{};
    auto outcome = request(3, Assign{kSimpleLayer, kHue}).apply(ControlContext{show.state, timings});
    ASSERT_TRUE(outcome);
    Request r(std::move(*outcome));
    show.send(r.take_sent());
    show.receipt(tracked_token(show.received[0]));
    EXPECT_EQ(reply_text(r.poll(show.publish())), "pending");
    // The clip is gone from the state the receipt arrives in.
    show.state.project.clips = std::make_shared<const std::vector<clip::Clip>>();
    show.clip_edit_receipt(clip_edit_token(show.received[0]), status);
    EXPECT_EQ(reply_text(r.poll(show.publish())), answer);
  }
}

TEST(MacroAssignmentsJson, ANonFiniteValueIsNull) {
  clip::Clip c = clip_at(kClip, 0, 0);
  c.macros.links[4].value = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(json::to_text(macro_assignments_json(c, 4)), R"({"assignments":[],"macro":5,"value":null})");
  c.macros.links[4].value = 0.25f;
  EXPECT_EQ(json::to_text(macro_assignments_json(c, 4)), R"({"assignments":[],"macro":5,"value":0.25})");
}

}  // namespace macro_assignment_requests_test
