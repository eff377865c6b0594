// The modulator and routing requests over the test shows: what each refuses
// before anything is sent (and in which order it checks), the settings and
// scopes the show thread ends up with, the ids it gave, and the identity
// space running out on the request's copy as against in the show thread.

#include <gtest/gtest.h>

#include <limits>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/modulation.hpp"
#include "support/control_show.hpp"

namespace modulation_requests_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::modulation;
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
namespace json = quorvexia::engine::json;
using clip::ModulatorType;
using clip::OwnerKind;
using clip::ParameterOwner;
using clip::ParameterType;

constexpr std::uint64_t kClip = 1;
constexpr std::uint64_t kOtherClip = 2;
constexpr std::uint64_t kFirstLayer = 70;
constexpr std::uint64_t kSecondLayer = 71;
constexpr std::uint64_t kOtherClipLayer = 80;
// The clip's modulators: an Oscillator, two Envelopes, a Sequencer, an Audio.
constexpr std::uint64_t kOscillator = 1;
constexpr std::uint64_t kFirstEnvelope = 2;
constexpr std::uint64_t kSecondEnvelope = 3;
constexpr std::uint64_t kSequencer = 4;
constexpr std::uint64_t kAudio = 5;

json::Value parse(std::string_view text) { return *json::parse(text); }

clip::Layer layer_with_id(std::uint64_t id) {
  clip::Layer layer;
  layer.id = id;
  return layer;
}

clip::ModulationRouting routing(std::uint64_t id, std::uint64_t source, ParameterOwner owner, ParameterType param,
                                std::optional<std::uint64_t> layer) {
  clip::ModulationRouting r;
  r.id = id;
  r.source_id = source;
  r.target = clip::ModulationTarget{owner, param};
  r.layer_id = layer;
  r.amount = 0.5f;
  return r;
}

// Routing 1: the Oscillator drives the first layer's hue; routing 2: the
// first Envelope drives the Oscillator modulator's level.
clip::Clip modulated_clip() {
  clip::Clip c = clip_at(kClip, 0, 0);
  c.layers = clip::LayerList({layer_with_id(kFirstLayer), layer_with_id(kSecondLayer)});
  auto& m = c.modulation;
  m.modulators = {clip::Modulator::new_oscillator(kOscillator), clip::Modulator::new_envelope(kFirstEnvelope),
                  clip::Modulator::new_envelope(kSecondEnvelope), clip::Modulator::new_sequencer(kSequencer),
                  clip::Modulator::new_audio(kAudio)};
  m.next_modulator_id = kAudio + 1;
  m.routings = {routing(1, kOscillator, ParameterOwner::of(OwnerKind::Color), ParameterType::ColorHue, kFirstLayer),
                routing(2, kFirstEnvelope, ParameterOwner::modulator(ModulatorType::Oscillator, 1),
                        ParameterType::OscLevel, std::nullopt)};
  m.next_routing_id = 3;
  return c;
}

PipelineConfig modulated_show() {
  PipelineConfig config;
  clip::Clip other = clip_at(kOtherClip, 0, 1);
  other.layers = clip::LayerList({layer_with_id(kOtherClipLayer)});
  config.clips = {modulated_clip(), other};
  return config;
}

const clip::ClipModulationState& modulation_of(const ControlShow& show) {
  return show.state.project.clips->front().modulation;
}

const clip::Modulator* modulator_of(const ControlShow& show, std::uint64_t id) {
  for (const auto& m : modulation_of(show).modulators)
    if (m.id == id) return &m;
  return nullptr;
}

template <class M>
M request() {
  M m;
  m.clip_id = kClip;
  return m;
}

// ---- modulators ----

TEST(AddModulatorRequest, AnswersTheModulationWithTheIdTheShowThreadGave) {
  ControlShow show(modulated_show());
  auto add = request<AddModulatorMutation>();
  add.modulator_type = ModulatorType::Noise;
  auto reply = show.run(std::move(add).apply(show.context()));
  ASSERT_TRUE(reply && *reply && **reply) << reply_text(reply);
  const json::Value& body = ***reply;
  EXPECT_EQ(*body.find("created_id"), json::Value(std::uint64_t{6}));
  EXPECT_EQ(body.find("modulators")->array()->size(), 6u);
  EXPECT_EQ(body.find("routings")->array()->size(), 2u);
  ASSERT_TRUE(modulator_of(show, 6));
  EXPECT_EQ(*modulator_of(show, 6), clip::Modulator::new_noise(6));

  // A second add in quick succession: both were checked against the same
  // state, so both scratch ids were 7; the show thread gives them 7 and 8.
  auto first = request<AddModulatorMutation>();
  auto second = request<AddModulatorMutation>();
  auto first_outcome = std::move(first).apply(show.context());
  auto second_outcome = std::move(second).apply(show.context());
  ASSERT_TRUE(first_outcome && second_outcome);
  Request r1(std::move(*first_outcome));
  Request r2(std::move(*second_outcome));
  auto sent = r1.take_sent();
  for (auto& c : r2.take_sent()) sent.push_back(std::move(c));
  show.send(std::move(sent));
  const auto id_of = [](const std::optional<Reply>& r) {
    return r && *r && **r ? *(***r).find("created_id") : json::Value();
  };
  EXPECT_EQ(id_of(r1.poll(show.state)), json::Value(std::uint64_t{7}));
  EXPECT_EQ(id_of(r2.poll(show.state)), json::Value(std::uint64_t{8}));
}

TEST(AddModulatorRequest, ConfigurationAndTheEngineCheckBothRefuseBeforeSending) {
  ControlShow show(modulated_show());
  struct Case {
    ModulatorType type;
    std::string_view config;
    std::string_view answer;
  };
  const Case refused[] = {
      {ModulatorType::Oscillator, "[1, 2]", "bad_request: modulator config must be an object"},
      {ModulatorType::Envelope, "4", "bad_request: modulator config must be an object"},
      {ModulatorType::Oscillator, R"({"speed": 2})", "bad_request: unknown oscillator config key: speed"},
      // Stored as given by the reader, refused by the engine's check.
      {ModulatorType::Oscillator, R"({"level": 2})", "bad_request: clip edit target rejected the value"},
      {ModulatorType::Audio, R"({"gain": 1.0})", "bad_request: invalid audio modulator config: missing field `fall`"},
  };
  for (const Case& c : refused) {
    auto add = request<AddModulatorMutation>();
    add.modulator_type = c.type;
    add.config = parse(c.config);
    EXPECT_EQ(error_text(std::move(add).apply(show.context())), c.answer) << c.config;
  }

  // Accepted settings reach the show thread's modulator.
  auto add = request<AddModulatorMutation>();
  add.modulator_type = ModulatorType::Oscillator;
  add.config = parse(R"({"level": 0.75, "waveform": "Square", "cycles": 4})");
  ASSERT_TRUE(show.run(std::move(add).apply(show.context())).value().has_value());
  const clip::Modulator* added = modulator_of(show, 6);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->mode, ModulatorType::Oscillator);
  EXPECT_EQ(added->oscillator.level, 0.75f);
  EXPECT_EQ(added->oscillator.cycles, 4.0f);
  EXPECT_EQ(added->oscillator.waveform, clip::WaveformType::Square);

  // An empty object is no configuration at all.
  auto empty = request<AddModulatorMutation>();
  empty.config = parse("{}");
  ASSERT_TRUE(show.run(std::move(empty).apply(show.context())).value().has_value());
  EXPECT_EQ(*modulator_of(show, 7), clip::Modulator::new_oscillator(7));
}

// No id left on the request's own copy is the caller's problem (nothing can
// be added to this clip); the same failure reported by the show thread is a
// passing one (another edit got there first).
TEST(AddModulatorRequest, IdentityExhaustedOnTheCopyIsABadRequestInAReceiptServerBusy) {
  FakeShowThread show;
  clip::Clip full = modulated_clip();
  full.modulation.next_modulator_id = std::numeric_limits<std::uint64_t>::max();
  show.state.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector{full});
  std::array<double, 2> timings{};
  auto add = request<AddModulatorMutation>();
  EXPECT_EQ(error_text(std::move(add).apply(ControlContext{show.state, timings})),
            "bad_request: modulator identity space is exhausted");
  EXPECT_TRUE(show.received.empty());

  show.state.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector{modulated_clip()});
  const std::vector<std::pair<ClipEditStatus, std::string>> receipts = {
      {ClipEditStatus{ClipEditStatus::Kind::EditFailed, ClipEditError{ClipEditError::IdentityExhausted{}}},
       "error server_busy: clip modulation identity space is exhausted"},
      {ClipEditStatus{ClipEditStatus::Kind::Applied, std::nullopt},
       "error bad_request: modulator create receipt had no id"},
  };
  for (const auto& [status, answer] : receipts) {
    auto again = request<AddModulatorMutation>();
    auto outcome = std::move(again).apply(ControlContext{show.state, timings});
    ASSERT_TRUE(outcome);
    Request r(std::move(*outcome));
    show.send(r.take_sent());
    show.receipt(tracked_token(show.received.back()));
    EXPECT_EQ(reply_text(r.poll(show.publish())), "pending");
    show.clip_edit_receipt(clip_edit_token(show.received.back()), status);
    EXPECT_EQ(reply_text(r.poll(show.publish())), answer);
  }
}

TEST(ModulatorRequests, AnUnknownModulatorIsRefusedBeforeItsConfiguration) {
  ControlShow show(modulated_show());
  auto update = request<UpdateModulatorMutation>();
  update.modulator_id = 99;
  update.config = parse("[1, 2]");
  EXPECT_EQ(error_text(std::move(update).apply(show.context())), "modulator_not_found: modulator 99 not found");
  auto remove = request<RemoveModulatorMutation>();
  remove.modulator_id = 99;
  EXPECT_EQ(error_text(std::move(remove).apply(show.context())), "modulator_not_found: modulator 99 not found");
  auto elsewhere = request<RemoveModulatorMutation>();
  elsewhere.clip_id = 404;
  EXPECT_EQ(error_text(std::move(elsewhere).apply(show.context())), "clip_not_found: clip 404 not found");
  show.state.selected_clip_id.reset();
  RemoveModulatorMutation unselected;
  unselected.modulator_id = kOscillator;
  EXPECT_EQ(error_text(std::move(unselected).apply(show.context())), "clip_not_found: no clip selected");
}

TEST(ModulatorRequests, UpdatePatchesTheModulatorsOwnKindAndRemoveTakesItsRoutings) {
  ControlShow show(modulated_show());
  struct Case {
    std::uint64_t id;
    std::string_view config;
    std::string_view answer;  // a prefix
  };
  const Case cases[] = {
      {kFirstEnvelope, R"({"duration": 0.01, "keyframes": []})", "{"},
      {kFirstEnvelope, R"({"duration": 0.005})", "bad_request: clip edit target rejected the value"},
      {kSequencer, R"({"beats": 0})", "bad_request: clip edit target rejected the value"},
      {kSequencer, R"({"beats": 300})", "bad_request: invalid sequencer modulator config: invalid value"},
      // The Oscillator's patch keys do not apply to an Envelope.
      {kSecondEnvelope, R"({"speed": 2})", "bad_request: invalid envelope modulator config: unknown field `speed`"},
      {kOscillator, R"({"speed": 2})", "{"},
  };
  for (const Case& c : cases) {
    auto update = request<UpdateModulatorMutation>();
    update.modulator_id = c.id;
    update.config = parse(c.config);
    auto applied = std::move(update).apply(show.context());
    const std::string got = applied ? reply_text(show.run(std::move(applied))) : error_text(applied);
    EXPECT_EQ(got.rfind(c.answer, 0), 0u) << c.config << " -> " << got;
  }
  EXPECT_EQ(modulator_of(show, kFirstEnvelope)->envelope_params.duration, 0.01f);
  EXPECT_TRUE(modulator_of(show, kFirstEnvelope)->envelope_params.keyframes.empty());
  EXPECT_EQ(modulator_of(show, kOscillator)->oscillator.speed, 2.0f);
  EXPECT_EQ(modulator_of(show, kSequencer)->sequencer_params, clip::Modulator::new_sequencer(0).sequencer_params);

  // The Oscillator drives routing 1 only; its removal takes that routing.
  auto remove = request<RemoveModulatorMutation>();
  remove.modulator_id = kOscillator;
  auto reply = show.run(std::move(remove).apply(show.context()));
  ASSERT_TRUE(reply && *reply && **reply) << reply_text(reply);
  const json::Array& routings = *(***reply).find("routings")->array();
  ASSERT_EQ(routings.size(), 1u);
  EXPECT_EQ(*routings[0].find("id"), json::Value(std::uint64_t{2}));
  EXPECT_EQ((***reply).find("modulators")->array()->size(), 4u);
  EXPECT_FALSE(modulator_of(show, kOscillator));
}

TEST(TriggerEnvelopeRequest, SendsTheCommandForAnyIdAndAnswersClipAndModulator) {
  ControlShow show(modulated_show());
  for (const std::uint64_t id : {kFirstEnvelope, kOscillator, std::uint64_t{999}}) {
    auto trigger = request<TriggerEnvelopeMutation>();
    trigger.modulator_id = id;
    auto outcome = std::move(trigger).apply(show.context());
    ASSERT_TRUE(outcome);
    const auto& commands = std::get<outcome::Commands>(outcome->value).commands;
    ASSERT_EQ(commands.size(), 1u);
    const auto* control = std::get_if<PipelineCommand::Control>(&commands[0].value);
    ASSERT_TRUE(control);
    const auto* sent = std::get_if<ControlCommand::TriggerEnvelope>(&control->command.value);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->clip_id, kClip);
    EXPECT_EQ(sent->modulator_id, id);
    // The request checks nothing; the show thread's own check of a tracked
    // trigger refuses an id its clip does not have.
    EXPECT_EQ(reply_text(show.run(std::move(outcome))),
              id == 999 ? "error modulator_not_found: modulator no longer exists"
                        : R"({"clip_id":1,"modulator_id":)" + std::to_string(id) + "}");
  }
  auto missing = request<TriggerEnvelopeMutation>();
  missing.clip_id = 404;
  EXPECT_EQ(error_text(std::move(missing).apply(show.context())), "clip_not_found: clip 404 not found");
}

// ---- routings ----

TEST(RoutingTarget, PositionThenTheOwnersParameters) {
  const clip::ClipModulationState modulation = modulated_clip().modulation;
  struct Case {
    ParameterOwner owner;
    ParameterType param;
    std::string_view answer;  // "" for a valid target
  };
  const Case cases[] = {
      {ParameterOwner::modulator(ModulatorType::Envelope, 3), ParameterType::EnvelopeHit,
       "Modulator Envelope position 3 does not exist (have 2 of this type)"},
      {ParameterOwner::modulator(ModulatorType::Envelope, 0), ParameterType::EnvelopeHit,
       "Modulator Envelope position 0 does not exist (have 2 of this type)"},
      {ParameterOwner::modulator(ModulatorType::Noise, 1), ParameterType::NoiseLevel,
       "Modulator Noise position 1 does not exist (have 0 of this type)"},
      {ParameterOwner::modulator(ModulatorType::Envelope, 2), ParameterType::EnvelopeDuration, ""},
      {ParameterOwner::modulator(ModulatorType::Sequencer, 1), ParameterType::OscLevel,
       "Invalid routing target: Modulator(Sequencer, 1) does not have parameter OscLevel"},
      {ParameterOwner::modulator(ModulatorType::Audio, 1), ParameterType::NoiseLevel,
       "Invalid routing target: Modulator(Audio, 1) does not have parameter NoiseLevel"},
      {ParameterOwner::modulator(ModulatorType::Oscillator, 1), ParameterType::OscPhase,
       "Invalid routing target: Modulator(Oscillator, 1) does not have parameter OscPhase"},
      {ParameterOwner::modulator(ModulatorType::Oscillator, 1), ParameterType::PhasorSpread, ""},
      {ParameterOwner::of(OwnerKind::XOscillator), ParameterType::OscPhase, ""},
      {ParameterOwner::of(OwnerKind::File), ParameterType::ShapeSize,
       "Invalid routing target: File does not have parameter ShapeSize"},
      {ParameterOwner::of(OwnerKind::Color), ParameterType::ShapeSize,
       "Invalid routing target: Color does not have parameter ShapeSize"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validate_routing_target(modulation, c.owner, c.param).value_or(""), c.answer)
        << clip::to_string(c.owner) << " " << clip::name(c.param);
  }
}

TEST(AddRoutingRequest, ChecksCurveSourceTargetInThatOrder) {
  ControlShow show(modulated_show());
  clip::RemapCurve descending;
  descending.keyframes = clip::identity_remap_keyframes();
  std::reverse(descending.keyframes.begin(), descending.keyframes.end());
  ASSERT_FALSE(descending.is_valid());
  const std::string curve_message =
      "bad_request: curve needs at least one keyframe, with phases and values in 0..1 and phases in ascending "
      "order";
  struct Case {
    bool bad_curve;
    std::uint64_t source;
    ParameterOwner owner;
    std::string answer;
  };
  const ParameterOwner no_such = ParameterOwner::modulator(ModulatorType::Envelope, 3);
  const Case cases[] = {
      {true, 99, no_such, curve_message},
      {false, 99, no_such, "modulator_not_found: modulator 99 not found"},
      {false, kOscillator, no_such,
       "invalid_routing_target: Modulator Envelope position 3 does not exist (have 2 of this type)"},
  };
  for (const Case& c : cases) {
    auto add = request<AddRoutingMutation>();
    add.source_id = c.source;
    add.target_owner = c.owner;
    add.target_param = ParameterType::EnvelopeHit;
    if (c.bad_curve) add.curve = descending;
    EXPECT_EQ(error_text(std::move(add).apply(show.context())), c.answer);
  }
  // A layer the clip does not have is the edit's check on the copy.
  auto elsewhere = request<AddRoutingMutation>();
  elsewhere.source_id = kOscillator;
  elsewhere.target_owner = ParameterOwner::of(OwnerKind::Transform);
  elsewhere.target_param = ParameterType::Rotation;
  elsewhere.layer_id = kOtherClipLayer;
  EXPECT_EQ(error_text(std::move(elsewhere).apply(show.context())).substr(0, 16), "layer_not_found:");
}

TEST(AddRoutingRequest, ClampsTheAmountAndChoosesTheLayerScope) {
  ControlShow show(modulated_show());
  struct Case {
    ParameterOwner owner;
    ParameterType param;
    float amount;
    std::optional<std::uint64_t> layer_id;
    std::optional<std::uint64_t> selected;
    float stored_amount;
    std::optional<std::uint64_t> stored_layer;
  };
  const ParameterOwner transform = ParameterOwner::of(OwnerKind::Transform);
  const Case cases[] = {
      {transform, ParameterType::Rotation, 25.0f, std::nullopt, std::nullopt, 10.0f, kFirstLayer},
      {transform, ParameterType::ScaleX, -12.5f, kSecondLayer, std::nullopt, -10.0f, kSecondLayer},
      {transform, ParameterType::ShiftX, 0.25f, std::nullopt, kSecondLayer, 0.25f, kSecondLayer},
      // The selected layer is another clip's: this clip's first layer.
      {transform, ParameterType::ShiftY, 1.0f, std::nullopt, kOtherClipLayer, 1.0f, kFirstLayer},
      // A modulator's parameter drives every layer, whatever was given.
      {ParameterOwner::modulator(ModulatorType::Envelope, 2), ParameterType::EnvelopeDuration, 3.0f,
       kSecondLayer, kSecondLayer, 3.0f, std::nullopt},
  };
  std::uint64_t next_id = 3;
  for (const Case& c : cases) {
    show.state.selected_layer_id = c.selected;
    auto add = request<AddRoutingMutation>();
    add.source_id = kSequencer;
    add.target_owner = c.owner;
    add.target_param = c.param;
    add.amount = c.amount;
    add.invert = true;
    add.layer_id = c.layer_id;
    auto reply = show.run(std::move(add).apply(show.context()));
    ASSERT_TRUE(reply && *reply && **reply) << reply_text(reply);
    EXPECT_EQ(*(***reply).find("created_id"), json::Value(next_id));
    const auto& stored = modulation_of(show).routings.back();
    EXPECT_EQ(stored.id, next_id);
    EXPECT_EQ(stored.amount, c.stored_amount);
    EXPECT_EQ(stored.layer_id, c.stored_layer) << clip::name(c.param);
    EXPECT_TRUE(stored.invert);
    EXPECT_EQ((***reply).find("routings")->array()->size(), modulation_of(show).routings.size());
    ++next_id;
  }
}

TEST(UpdateRoutingRequest, AddressesByPositionChecksIndexCurveTargetAndSendsWhatWasGiven) {
  ControlShow show(modulated_show());
  clip::RemapCurve empty_curve;
  empty_curve.keyframes.clear();

  auto past = request<UpdateRoutingMutation>();
  past.index = 2;  // two routings
  past.curve = std::optional(empty_curve);
  EXPECT_EQ(error_text(std::move(past).apply(show.context())), "routing_not_found: routing index 2 out of bounds");

  auto bad_curve = request<UpdateRoutingMutation>();
  bad_curve.index = 1;
  bad_curve.curve = std::optional(empty_curve);
  bad_curve.target_owner = ParameterOwner::of(OwnerKind::File);
  EXPECT_EQ(error_text(std::move(bad_curve).apply(show.context())).substr(0, 12), "bad_request:");

  // Only a parameter: checked against the routing's own owner (the
  // Oscillator modulator, which has no OscPhase).
  auto param_only = request<UpdateRoutingMutation>();
  param_only.index = 1;
  param_only.target_param = ParameterType::OscPhase;
  EXPECT_EQ(error_text(std::move(param_only).apply(show.context())),
            "invalid_routing_target: Invalid routing target: Modulator(Oscillator, 1) does not have parameter "
            "OscPhase");
  // Only an owner: checked with the routing's own parameter (ColorHue).
  auto owner_only = request<UpdateRoutingMutation>();
  owner_only.index = 0;
  owner_only.target_owner = ParameterOwner::of(OwnerKind::Shape);
  EXPECT_EQ(error_text(std::move(owner_only).apply(show.context())),
            "invalid_routing_target: Invalid routing target: Shape does not have parameter ColorHue");

  // Amount clamped, curve set, owner changed with the routing's parameter.
  auto update = request<UpdateRoutingMutation>();
  update.index = 0;
  update.amount = -40.0f;
  update.curve = std::optional(clip::RemapCurve{});
  update.target_owner = ParameterOwner::of(OwnerKind::DotColor);
  auto outcome = std::move(update).apply(show.context());
  ASSERT_TRUE(outcome);
  {
    const auto& poll = std::get<outcome::Poll>(outcome->value);
    const auto* clip_command = std::get_if<PipelineCommand::Clip>(&poll.command.value);
    ASSERT_TRUE(clip_command && clip_command->command);
    const auto& batch = std::get<ClipCommand::ApplyClipEdits>(clip_command->command->value);
    ASSERT_EQ(batch.edits.size(), 1u);
    const auto& sent = std::get<clip::ModulationEdit::UpdateRouting>(
        std::get<ClipEdit::Modulation>(batch.edits[0].edit).edit.edit);
    EXPECT_EQ(sent.routing_id, 1u);
    EXPECT_EQ(sent.target_owner, ParameterOwner::of(OwnerKind::DotColor));
    EXPECT_FALSE(sent.target_param);  // kept, not the pair that was checked
    EXPECT_FALSE(sent.layer_id);
    EXPECT_FALSE(sent.invert);
  }
  ASSERT_TRUE(show.run(std::move(outcome)).value().has_value());
  const clip::ModulationRouting& changed = modulation_of(show).routings[0];
  EXPECT_EQ(changed.amount, -10.0f);
  EXPECT_EQ(changed.target, (clip::ModulationTarget{ParameterOwner::of(OwnerKind::DotColor), ParameterType::ColorHue}));
  EXPECT_EQ(changed.curve, clip::RemapCurve{});
  EXPECT_EQ(changed.layer_id, kFirstLayer);

  // A curve given as none removes it; the rest stays.
  auto uncurve = request<UpdateRoutingMutation>();
  uncurve.index = 0;
  uncurve.curve = std::optional<clip::RemapCurve>();
  ASSERT_TRUE(show.run(std::move(uncurve).apply(show.context())).value().has_value());
  EXPECT_FALSE(modulation_of(show).routings[0].curve);
  EXPECT_EQ(modulation_of(show).routings[0].amount, -10.0f);
}

TEST(RemoveRoutingRequest, RemovesTheRoutingAtThePositionByItsId) {
  ControlShow show(modulated_show());
  auto past = request<RemoveRoutingMutation>();
  past.index = 2;
  EXPECT_EQ(error_text(std::move(past).apply(show.context())), "routing_not_found: routing index 2 out of bounds");

  auto first = request<RemoveRoutingMutation>();
  first.index = 0;
  auto outcome = std::move(first).apply(show.context());
  ASSERT_TRUE(outcome);
  // The position was resolved against the published list: removing
  // position 0 again before this settles would name routing 1 again and
  // fail in the show thread, not remove routing 2.
  auto reply = show.run(std::move(outcome));
  ASSERT_TRUE(reply && *reply && **reply) << reply_text(reply);
  const json::Array& left = *(***reply).find("routings")->array();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(*left[0].find("id"), json::Value(std::uint64_t{2}));
}

}  // namespace modulation_requests_test
