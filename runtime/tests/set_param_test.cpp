// Parameters set and reset by id through the control seam: reset values, the
// clip edits and commands a write becomes, the delegated requests, the
// receipt poller and the error mappings, node inputs by id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fx/controls.hpp"
#include "engine/json/writer.hpp"
#include "engine/tests/fx_test_support.hpp"
#include "runtime/control/dispatch/choices.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/control/dispatch/describe.hpp"
#include "runtime/control/dispatch/node_inputs.hpp"
#include "runtime/control/dispatch/set_param.hpp"
#include "runtime/pipeline/command/clip_command.hpp"

namespace set_param_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
namespace fx = quorvexia::engine::fx;
namespace json = quorvexia::engine::json;

constexpr std::uint64_t kShapeClip = 7;
constexpr std::uint64_t kGraphClip = 8;
constexpr std::uint64_t kEmptyClip = 9;
constexpr std::uint64_t kTextClip = 10;
constexpr std::uint64_t kGraphLayer = 80;

// A shape clip (one layer), a clip with one node-graph layer (the default
// graph: oscillator 0, curve 1, output 2), a clip with a text layer, a clip
// without layers and one
// output group with the tint effect.
struct Show {
  PipelineState state = PipelineState::make_default();
  std::array<double, 2> timings{};
  std::uint64_t shape_layer = 0;

  Show() {
    std::vector<clip::Clip> clips;
    clips.push_back(*clip::Clip::make_default());
    clips[0].id = kShapeClip;
    shape_layer = clips[0].layers[0].id;
    clip::Clip g;
    g.id = kGraphClip;
    clip::Layer layer;
    layer.id = kGraphLayer;
    layer.content = clip::LayerContent(
        clip::NodeGraphLayer{clip::SimpleLayerCommon{}, graph::NodeGraph::default_graph()});
    g.layers = clip::LayerList({layer});
    clips.push_back(g);
    clip::Clip text;
    text.id = kTextClip;
    text.layers = clip::LayerList({*clip::Layer::new_simple("T", clip::InputMode::Text)});
    clips.push_back(text);
    clip::Clip empty;
    empty.id = kEmptyClip;
    empty.layers = clip::LayerList(std::vector<clip::Layer>{});
    clips.push_back(empty);
    state.clips = std::make_shared<const std::vector<clip::Clip>>(std::move(clips));
    state.project.clips = state.clips;

    output_group::OutputGroup group;
    group.id = 3;
    group.effect_chain.effects.push_back(fx::test::tint_effect());
    state.output_groups = std::make_shared<const std::vector<output_group::OutputGroup>>(
        std::vector<output_group::OutputGroup>{group});
    state.project.output_groups = state.output_groups;
  }

  ControlContext context() const { return ControlContext{state, timings}; }

  MutationResult set(const std::string& id, ParamWriteValue value) const {
    auto parsed = ParamId::parse(id);
    if (!parsed)
      return std::unexpected(ControlError{ErrorCode::InvalidJson, "test id does not parse: " + id});
    return SetParamByIdMutation(std::move(value), std::move(*parsed)).apply(context());
  }
  std::string error(const std::string& id, ParamWriteValue value) const {
    auto r = set(id, std::move(value));
    return r ? "applied" : std::string(wire_name(r.error().code)) + ": " + r.error().message;
  }
  // The one edit a Poll outcome sends.
  ClipEdit sent_edit(const std::string& id, ParamWriteValue value) const {
    auto r = set(id, std::move(value));
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    auto& poll = std::get<outcome::Poll>(r->value);
    auto& batch = std::get<ClipCommand::ApplyClipEdits>(
        std::get<PipelineCommand::Clip>(poll.command.value).command->value);
    EXPECT_EQ(batch.edits.size(), 1u);
    EXPECT_NE(batch.token, 0u);
    return batch.edits.at(0);
  }
  std::vector<PipelineCommand> sent_commands(const std::string& id, ParamWriteValue value) const {
    auto r = set(id, std::move(value));
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    return std::move(std::get<outcome::Commands>(r->value).commands);
  }
};

write_value::Number num(float v) { return write_value::Number{v}; }

// The first input of the node's kind with the wanted property.
template <class P>
std::string input_where(const Show& show, std::uint64_t node, P pred) {
  const auto* g = clip_graph(show.context().clips(), kGraphClip, kGraphLayer);
  const auto& spec = g->nodes()[*g->index_for_stable_id(node)];
  for (const auto& in : graph::schema_for(spec.kind).inputs) {
    if (pred(in)) return std::string(in.key);
  }
  return {};
}

TEST(SetParam, ResetValues) {
  Show show;
  struct Case {
    std::string id;
    std::variant<ParamWriteValue, std::string> expected;
  };
  const std::vector<Case> cases = {
      {"clip:7/macro:2", ParamWriteValue{num(0.0f)}},
      {"project/bpm", ParamWriteValue{num(120.0f)}},
      {"project/fps", ParamWriteValue{num(60.0f)}},
      {"output/speed", ParamWriteValue{num(1.0f)}},
      {"group:3/opacity", ParamWriteValue{num(1.0f)}},
      {"clip:7/shape/kind", ParamWriteValue{num(0.0f)}},
      {"clip:7/text/content", ParamWriteValue{write_value::Text{}}},
      {"clip:7/transform/scale_x",
       ParamWriteValue{num(clip::metadata(clip::ParameterType::ScaleX).default_value)}},
      {"group:3/fx:Tint/tint", ParamWriteValue{write_value::Color{{255, 255, 255}}}},
      {"group:3/fx:Tint/keep", ParamWriteValue{num(1.0f)}},
      {"group:3/fx:Tint/rate", ParamWriteValue{num(static_cast<float>(clip::index(clip::SyncRate::Bpm2x)))}},
      {"group:3/fx:Tint/enabled", "group:3/fx:Tint/enabled is an enable toggle and cannot be reset"},
      {"group:3/fx:Tint/nothing", "group:3/fx:Tint/nothing is not readable"},
      {"clip:7/color/rgb", "clip:7/color/rgb has no reset default"},
      {"project/tap", "project/tap is an event and cannot be reset"},
  };
  for (const auto& c : cases) {
    auto parsed = ParamId::parse(c.id);
    ASSERT_TRUE(parsed) << c.id;
    auto got = reset_write(show.state, *parsed);
    if (const auto* v = std::get_if<ParamWriteValue>(&c.expected)) {
      ASSERT_TRUE(got) << c.id << ": " << got.error().message;
      EXPECT_EQ(*got, *v) << c.id;
    } else {
      ASSERT_FALSE(got) << c.id;
      EXPECT_EQ(got.error().message, std::get<std::string>(c.expected));
    }
  }
}

TEST(SetParam, NumbersBecomeClipEditsWithinTheirBounds) {
  Show show;
  // A choice written as 2.5 picks option 3; 2.4999 option 2; -0.0 option 0.
  const auto kind_of = [&](float v) {
    auto edit = show.sent_edit("clip:7/shape/kind", num(v));
    const auto& content = std::get<ClipEdit::Content>(edit.edit);
    return std::get<clip::ContentEdit::SetShapeKind>(content.op.op).kind;
  };
  EXPECT_EQ(kind_of(2.5f), *choices::shape_kind_at_option(3));
  EXPECT_EQ(kind_of(2.4999f), *choices::shape_kind_at_option(2));
  EXPECT_EQ(kind_of(-0.0f), *choices::shape_kind_at_option(0));
  EXPECT_EQ(show.error("clip:7/shape/kind", num(-1.0f)),
            "bad_request: choice value must be a non-negative option index");
  for (const auto& [id, v] : {std::pair{"clip:7/x_oscillator/waveform", 4.0f},
                              {"clip:7/shape/kind", 17.0f},
                              {"clip:7/file/playback_mode", 5.0f}}) {
    EXPECT_EQ(show.error(id, num(v)), fmt::format("bad_request: cannot apply parameter {} to this clip", id));
  }

  // Macros clamp to 0..1 and address the link counted from 0.
  for (const auto& [v, expected] : {std::pair{1.7f, 1.0f}, {-3.0f, 0.0f}}) {
    auto edit = show.sent_edit("clip:7/macro:2", num(v));
    const auto& macro = std::get<ClipEdit::Macro>(edit.edit);
    EXPECT_EQ(macro.link_index, 1u);
    EXPECT_EQ(std::get<clip::MacroEdit::SetValue>(macro.op.op).value, expected);
  }

  // A component value is brought into its range before it is sent.
  auto scale = show.sent_edit("clip:7/transform/scale_x", num(50.0f));
  EXPECT_EQ(std::get<ClipEdit::WriteParam>(scale.edit).value,
            clip::metadata(clip::ParameterType::ScaleX).apply_bounds(50.0f));

  EXPECT_EQ(show.error("clip:7/macro:1", num(std::numeric_limits<float>::infinity())),
            "bad_request: value is not a finite number");
  EXPECT_EQ(show.error("clip:99/macro:1", num(0.5f)), "clip_not_found: clip 99 not found");
  EXPECT_EQ(show.error("clip:7/text/content", num(1.0f)),
            "bad_request: parameter clip:7/text/content is not writable");
}

TEST(SetParam, TextsColoursAndEvents) {
  Show show;
  // A line break becomes a space and the text is cut to 200 bytes; a layer
  // without a text source refuses it on the copy, before anything is sent.
  EXPECT_EQ(show.error("clip:7/text/content", write_value::Text{"x"}),
            "bad_request: clip edit target rejected the value");
  std::string long_text = "first line\n" + std::string(289, 'a');
  auto text = show.sent_edit("clip:10/text/content", write_value::Text{long_text});
  const auto& set_text = std::get<clip::ContentEdit::SetText>(std::get<ClipEdit::Content>(text.edit).op.op);
  EXPECT_EQ(set_text.text, ("first line " + std::string(289, 'a')).substr(0, 200));

  EXPECT_EQ(show.error("clip:7/file/path", write_value::Text{"/no/such/file.ild"}),
            "file_not_found: file not found: /no/such/file.ild");
  EXPECT_EQ(show.error("clip:7/macro:1", write_value::Text{"x"}),
            "bad_request: parameter clip:7/macro:1 is not a string");

  auto colour = show.sent_edit("clip:7/color/rgb", write_value::Color{{255, 170, 0}});
  EXPECT_EQ(std::get<ClipEdit::WriteColorRgb>(colour.edit).rgb, (std::array<std::uint8_t, 3>{255, 170, 0}));
  EXPECT_EQ(show.error("clip:7/macro:1", write_value::Color{}),
            "bad_request: parameter clip:7/macro:1 is not a color");

  // A reset of every layer's phasor: one command per layer, none without layers.
  auto resets = show.sent_commands("clip:7/shape/reset_phasor", write_value::Trigger{});
  ASSERT_EQ(resets.size(), 1u);
  const auto& reset = std::get<ClipCommand::ResetPresetPhasor>(
      std::get<PipelineCommand::Clip>(resets[0].value).command->value);
  EXPECT_EQ(reset.layer_id, show.shape_layer);
  EXPECT_EQ(reset.phasor.kind, clip::OwnerKind::ShapePhasor);
  EXPECT_TRUE(show.sent_commands("clip:9/shape/reset_phasor", write_value::Trigger{}).empty());
  EXPECT_EQ(show.error("clip:7/layer:5/shape/reset_phasor", write_value::Trigger{}),
            "layer_not_found: layer 5 not found");
  EXPECT_EQ(show.error("project/bpm", write_value::Trigger{}),
            "bad_request: parameter project/bpm is not an event");

  auto tap = show.set("project/tap", write_value::Trigger{});
  ASSERT_TRUE(tap);
  const auto& tap_commands = std::get<outcome::Commands>(tap->value);
  ASSERT_EQ(tap_commands.commands.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<snapshot::Bpm>(tap_commands.snapshot.kind));
}

TEST(SetParam, DelegatedRequests) {
  Show show;
  const auto control_of = [](const PipelineCommand& c) {
    return &std::get<PipelineCommand::Control>(c.value).command.value;
  };
  auto fps = show.sent_commands("project/fps", num(59.5f));
  EXPECT_EQ(std::get<ControlCommand::SetFps>(*control_of(fps.at(0))).fps, 60u);
  fps = show.sent_commands("project/fps", num(-10.0f));
  EXPECT_EQ(std::get<ControlCommand::SetFps>(*control_of(fps.at(0))).fps, 0u);

  // Speed 4 reaches the global parameter as 0.5, 20 as 1: the multiplier
  // sent is the normalised value over 0..8.
  for (const auto& [v, multiplier] : {std::pair{4.0f, 4.0f}, {20.0f, 8.0f}}) {
    auto r = show.set("output/speed", num(v));
    ASSERT_TRUE(r);
    auto& commands = std::get<outcome::Commands>(r->value);
    EXPECT_EQ(std::get<snapshot::GlobalParam>(commands.snapshot.kind).param,
              quorvexia::engine::GlobalOutputParam::Speed);
    bool found = false;
    for (const auto& c : commands.commands) {
      if (const auto* out = std::get_if<PipelineCommand::Output>(&c.value)) {
        if (const auto* s = std::get_if<OutputCommand::SetSpeedMultiplier>(&out->command.value)) {
          EXPECT_FLOAT_EQ(s->speed, multiplier);
          found = true;
        }
      }
    }
    EXPECT_TRUE(found) << v;
  }

  auto opacity = show.set("group:3/opacity", num(1.7f));
  ASSERT_TRUE(opacity);
  auto rendered = std::move(std::get<outcome::Commands>(opacity->value).snapshot).render(show.state);
  EXPECT_EQ(json::to_text(**rendered), R"({"group_id":3,"opacity":1.0})");
  EXPECT_EQ(show.error("group:4/opacity", num(0.5f)), "output_group_not_found: output group 4 not found");

  const auto group_command = [&](const std::string& id, ParamWriteValue v) {
    auto commands = show.sent_commands(id, std::move(v));
    return std::move(std::get<PipelineCommand::OutputGroup>(commands.at(0).value).command.value);
  };
  auto tint = group_command("group:3/fx:Tint/tint", write_value::Color{{255, 170, 0}});
  const auto& rgb = std::get<OutputGroupCommand::SetEffectControlColorRgb8>(tint);
  EXPECT_EQ((std::array{rgb.red, rgb.green, rgb.blue}), (std::array<std::uint8_t, 3>{255, 170, 0}));
  EXPECT_TRUE(
      std::get<OutputGroupCommand::SetEffectEnabled>(group_command("group:3/fx:Tint/enabled", num(0.5f)))
          .enabled);
  EXPECT_FALSE(
      std::get<OutputGroupCommand::SetEffectEnabled>(group_command("group:3/fx:Tint/enabled", num(0.49f)))
          .enabled);
  EXPECT_EQ(std::get<OutputGroupCommand::SetEffectControlSyncRate>(
                group_command("group:3/fx:Tint/rate", num(10.9f)))
                .rate,
            clip::SyncRate::Bpm8x);
  EXPECT_EQ(show.error("group:3/fx:Tint/rate", num(11.0f)), "bad_request: sync-rate index 11 out of range");
  EXPECT_EQ(show.error("group:3/fx:Tint/keep", write_value::Color{}),
            "bad_request: control keep expects a numeric value");
  EXPECT_EQ(show.error("group:3/fx:Other/keep", num(1.0f)), "effect_not_found: effect Other not found");
}

TEST(SetParam, NodeInputsByIdResolveAndWrite) {
  Show show;
  const std::string base = "clip:8/layer:80/node:";
  const std::string colour =
      input_where(show, 1, [](const auto& in) { return in.port_type == graph::PortType::Color; });
  const std::string frame =
      input_where(show, 2, [](const auto& in) { return in.port_type == graph::PortType::Frame; });
  ASSERT_FALSE(colour.empty());
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(show.error(base + "1/input:" + colour, num(1.0f)),
            "bad_request: " + base + "1/input:" + colour +
                " is a color input: set its color through the node's config");
  EXPECT_EQ(show.error(base + "2/input:" + frame, num(1.0f)),
            "bad_request: " + base + "2/input:" + frame + " is a frame input: it takes a wire, not a value");
  EXPECT_EQ(show.error(base + "9/input:x", num(1.0f)), "node_not_found: node 9 not found");
  EXPECT_EQ(show.error(base + "0/input:nope", num(1.0f)), "port_not_found: node 0 has no input nope");
  EXPECT_EQ(show.error("clip:7/layer:" + std::to_string(show.shape_layer) + "/node:0/input:x", num(1.0f)),
            fmt::format("not_node_graph_layer: layer {} is not a node-graph layer", show.shape_layer));

  // A bounded scalar input of the oscillator takes values clamped to its range.
  const std::string bounded = input_where(show, 0, [](const auto& in) {
    return in.port_type == graph::PortType::Scalar && !in.is_switch && in.max < graph::kOpenMax;
  });
  ASSERT_FALSE(bounded.empty());
  const auto id = *ParamId::parse(base + "0/input:" + bounded);
  auto input = node_inputs::resolve(show.context().clips(), id);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->write_value(input->spec.max + 5.0f), input->spec.max);
  auto edit = show.sent_edit(base + "0/input:" + bounded, num(input->spec.max + 5.0f));
  EXPECT_EQ(std::get<ClipEdit::WriteParam>(edit.edit).value, input->spec.max);

  // A switch changes only across 0.5: from 0, 0.3 keeps 0 and 0.7 stores 0.7.
  NodeInput sw = *input;
  sw.spec.is_switch = true;
  sw.spec.min = 0.0f;
  sw.spec.max = 1.0f;
  graph::NodeSpec node = *input->node;
  node.inputs[std::string(sw.spec.key)].default_value = 0.0f;
  sw.node = &node;
  EXPECT_EQ(sw.write_value(0.3f), 0.0f);
  EXPECT_EQ(sw.write_value(0.7f), 0.7f);

  // Described by id with its wire state.
  ParameterState state{show.context().clips(), {}, false, 1.0f, 120.0f, 60};
  auto described = parameter_object(state, *ParamId::parse(base + "1/input:x"));
  ASSERT_TRUE(described) << described.error().message;
  EXPECT_EQ(*described->find("connected"), json::Value(true));
}

TEST(ClipEdits, ThePollerSettlesOnTheBatchReceipt) {
  Show show;
  auto r = show.set("clip:7/macro:1", num(0.5f));
  ASSERT_TRUE(r);
  auto& poll = std::get<outcome::Poll>(r->value);
  const std::uint64_t token = std::get<ClipCommand::ApplyClipEdits>(
                                  std::get<PipelineCommand::Clip>(poll.command.value).command->value)
                                  .token;

  PipelineState later = show.state;
  EXPECT_TRUE(std::holds_alternative<poll::NotYet>(poll.poller(later)));
  const auto with_receipt = [&](ClipEditStatus status) {
    PipelineState s = show.state;
    s.clip_edit_receipts = std::make_shared<const std::vector<ClipEditReceipt>>(
        std::vector<ClipEditReceipt>{ClipEditReceipt{{}, std::move(status), 0, token}});
    return s;
  };
  using K = ClipEditStatus::Kind;
  auto partial = poll.poller(with_receipt({K::PartiallyApplied, std::nullopt}));
  EXPECT_EQ(std::get<poll::Failed>(partial).error.message,
            "clip edit partially applied; authoritative state must be re-read");
  auto applied = poll.poller(with_receipt({K::Applied, std::nullopt}));
  EXPECT_FALSE(std::get<poll::Settled>(applied).reply);  // nothing to render
}

TEST(ClipEdits, ErrorMappingsAndPinning) {
  using K = ClipEditStatus::Kind;
  struct Case {
    ClipEditStatus status;
    ErrorCode code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{K::ClipNotFound, std::nullopt}, ErrorCode::ClipNotFound, "clip no longer exists"},
      {{K::EmptyBatch, std::nullopt}, ErrorCode::BadRequest, "clip edit batch is empty"},
      {{K::BatchTooLarge, std::nullopt}, ErrorCode::RequestTooLarge, "clip edit batch is too large"},
      {{K::TooManyStructuralEdits, std::nullopt},
       ErrorCode::BadRequest,
       "creation edits must be sent in a one-operation batch"},
      {{K::EditFailed, ClipEditError{ClipEditError::IdentityExhausted{}}},
       ErrorCode::ServerBusy,
       "clip modulation identity space is exhausted"},
      {{K::EditFailed, ClipEditError{ClipEditError::Graph{graph::GraphError::TypeMismatch{
                           0, 0, 1, 0, graph::PortType::Frame, graph::PortType::Scalar}}}},
       ErrorCode::InvalidGraph,
       "type mismatch: output is Frame, input expects Scalar"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clip_edits::receipt_error(c.status), (ControlError{c.code, c.message}));
  EXPECT_EQ(clip_edits::graph_error(graph::GraphError::UnknownInputKey{4, "gain", {"a", "b"}}).message,
            R"(input port "gain" not found on node stable_id 4 (available: ["a", "b"]))");

  clip::ClipModulationState modulation;
  (void)modulation.try_add_modulator(clip::ModulatorType::Noise);
  const auto by_position = clip::WriteTarget::modulator(
      clip::ModulatorRef::by_position(clip::ModulatorType::Noise, 1), clip::ParameterType::NoiseLevel);
  auto pinned = clip_edits::pin_write_target(modulation, by_position);
  ASSERT_TRUE(pinned);
  EXPECT_EQ(*pinned, clip::WriteTarget::modulator(clip::ModulatorRef::by_id(modulation.modulators[0].id),
                                                  clip::ParameterType::NoiseLevel));
  auto missing = clip_edits::pin_write_target(
      modulation, clip::WriteTarget::modulator(clip::ModulatorRef::by_position(clip::ModulatorType::Noise, 2),
                                               clip::ParameterType::NoiseLevel));
  EXPECT_EQ(missing.error(),
            (ControlError{ErrorCode::ModulatorNotFound, "modulator Noise position 2 not found"}));

  // An edit that fails on the copy is answered at once; nothing is sent.
  Show show;
  const auto& shape = (*show.state.clips)[0];
  auto refused = clip_edits::poll_clip_edit_snapshot(
      shape, ClipEdit::Layer{12345, clip::LayerEdit{clip::LayerEdit::SetVisibility{false}}}, Snapshot{});
  EXPECT_EQ(refused.error(), (ControlError{ErrorCode::LayerNotFound, "clip layer no longer exists"}));
}

TEST(ControlSeam, LookUpsAndSnapshots) {
  Show show;
  const auto ctx = show.context();
  EXPECT_EQ(ctx.require_target_clip(std::nullopt).error().message, "no clip selected");
  show.state.selected_clip_id = 42;
  EXPECT_EQ(show.context().require_target_clip(std::nullopt).error().message, "no clip selected");
  show.state.selected_clip_id = kShapeClip;
  EXPECT_EQ((*show.context().require_target_clip(std::nullopt))->id, kShapeClip);
  const auto& shape = **show.context().require_clip(kShapeClip);
  const auto& graphed = **show.context().require_clip(kGraphClip);
  EXPECT_EQ(show.context().require_graph_layer(shape, 7).error().message,
            "layer 7 not found in active clip 7");
  EXPECT_EQ(show.context().require_graph_layer(graphed, 7).error().message, "layer 7 not found in clip 8");
  EXPECT_EQ(show.context().require_graph_layer(shape, show.shape_layer).error().code,
            ErrorCode::NotNodeGraphLayer);
  EXPECT_TRUE(show.context().require_graph_layer(graphed, kGraphLayer));

  show.state.project.speed_multiplier = 2.0f;
  show.state.bpm = 300.0f;
  const auto render = [&](Snapshot s) { return json::to_text(**std::move(s).render(show.state)); };
  EXPECT_EQ(render(Snapshot{snapshot::GlobalParam{quorvexia::engine::GlobalOutputParam::Speed}}),
            R"({"param":"Speed","value":0.25})");
  EXPECT_EQ(render(Snapshot{snapshot::Bpm{}}), R"({"bpm":300.0})");
  EXPECT_FALSE(*Snapshot{}.render(show.state));
}

}  // namespace set_param_test
