// Show-wide requests: tempo, frame rate, the timecode transport, the master
// DMX patch, global parameters and the onboarding reset, over the real
// pipeline where the show thread's answer matters and over the scripted show
// where the order of receipts does.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/json/record.hpp"
#include "runtime/control/dispatch/global_state.hpp"
#include "runtime/control/dispatch/tempo.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/control_show.hpp"

namespace global_state_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::Request;
namespace json = quorvexia::engine::json;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const json::Value* member(const json::Value& object, std::string_view key) {
  const auto* members = std::get_if<json::Object>(&object.data);
  if (!members) return nullptr;
  for (const auto& m : *members) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

double number(const json::Value& object, std::string_view key) {
  const json::Value* v = member(object, key);
  if (!v) return std::nan("");
  if (const auto* d = std::get_if<double>(&v->data)) return *d;
  if (const auto* u = std::get_if<std::uint64_t>(&v->data)) return static_cast<double>(*u);
  return std::nan("");
}

// The commands an outcome would send, untracked; none for an error.
std::size_t command_count(const MutationResult& result) {
  if (!result) return 0;
  const auto* c = std::get_if<outcome::Commands>(&result->value);
  return c ? c->commands.size() : 0;
}

// The seek position the (single, tracked) command of an outcome carries.
std::optional<TimecodePosition> seek_of(const PipelineCommand& command) {
  const PipelineCommand* inner = &command;
  if (const auto* t = std::get_if<PipelineCommand::Tracked>(&command.value)) inner = t->command.get();
  const auto* control = std::get_if<PipelineCommand::Control>(&inner->value);
  if (!control) return std::nullopt;
  const auto* tc = std::get_if<ControlCommand::Timecode>(&control->command.value);
  if (!tc) return std::nullopt;
  const auto* seek = std::get_if<TimecodeCommand::Seek>(&tc->command.value);
  if (!seek) return std::nullopt;
  return seek->position;
}

SetTempoMutation tempo_body(std::string_view text) {
  auto read = json::from_text<SetTempoMutation>(text);
  EXPECT_TRUE(read.has_value()) << text;
  return read ? std::move(*read) : SetTempoMutation{};
}

TEST(TempoRequest, ChecksEveryValueBeforeSendingAndReportsTheBpmFirst) {
  struct Case {
    std::string_view body;
    std::string expected;  // "" when it passes
  };
  const Case cases[] = {
      {R"({"bpm": 500, "speed_multiplier": 9})", "bpm must be in 20..300"},
      {R"({"bpm": 19.9})", "bpm must be in 20..300"},
      {R"({"bpm": 300.01})", "bpm must be in 20..300"},
      {R"({"speed_multiplier": 8.001})", "speed_multiplier must be in 0..8"},
      {R"({"speed_multiplier": -0.5})", "speed_multiplier must be in 0..8"},
      {R"({"bpm": 20})", ""},
      {R"({"bpm": 300})", ""},
      {R"({"speed_multiplier": 0})", ""},
      {R"({"speed_multiplier": 8})", ""},
  };
  for (const auto& c : cases) {
    ControlShow show;
    auto result = show.run(tempo_body(c.body).apply(show.context()));
    ASSERT_TRUE(result.has_value()) << c.body;
    if (c.expected.empty()) {
      EXPECT_EQ(reply_text(result), "no body") << c.body;
    } else {
      EXPECT_EQ(reply_text(result), "error bad_request: " + c.expected) << c.body;
    }
  }
  // Not finite: refused, nothing sent.
  SetTempoMutation nan_bpm;
  nan_bpm.bpm = std::nan("");
  ControlShow show;
  EXPECT_FALSE(std::move(nan_bpm).apply(show.context()).has_value());
  SetTempoMutation infinite_speed;
  infinite_speed.speed_multiplier = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(std::move(infinite_speed).apply(show.context()).has_value());
}

TEST(TempoRequest, SendsOnlyTheGivenKeysAndTheShowAnswersInTheTempoObject) {
  ControlShow show;
  // An empty body sends nothing and settles at once.
  auto empty = tempo_body("{}").apply(show.context());
  EXPECT_EQ(command_count(empty), 0u);
  Request settled_now(std::move(*empty));
  EXPECT_EQ(reply_text(settled_now.poll(show.state)), "no body");

  auto all = tempo_body(R"({"source": "Internal", "bpm": 128, "speed_multiplier": 2.5})").apply(show.context());
  EXPECT_EQ(command_count(all), 3u);
  EXPECT_EQ(reply_text(show.run(std::move(all))), "no body");
  const json::Value tempo = tempo_json(show.state);
  EXPECT_EQ(number(tempo, "base_bpm"), 128.0);
  EXPECT_EQ(number(tempo, "bpm"), 128.0);
  EXPECT_EQ(number(tempo, "speed_multiplier"), 2.5);
  ASSERT_NE(member(tempo, "source"), nullptr);
  EXPECT_EQ(json::to_text(*member(tempo, "source")), "\"Internal\"");

  // Only the multiplier: the tempo stays.
  EXPECT_EQ(reply_text(show.run(tempo_body(R"({"speed_multiplier": 1})").apply(show.context()))), "no body");
  EXPECT_EQ(number(tempo_json(show.state), "base_bpm"), 128.0);
  EXPECT_EQ(number(tempo_json(show.state), "speed_multiplier"), 1.0);

  // Keys in ascending order, every one present.
  std::vector<std::string> keys;
  for (const auto& m : std::get<json::Object>(tempo.data)) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"base_bpm", "beat_phase", "bpm", "link_peers", "source",
                                            "speed_multiplier", "timeline_drives_tempo", "total_beats"}));
}

TEST(TempoRequest, BodiesAreReadWithTheJsonLayersMessages) {
  auto unknown_source = json::from_text<SetTempoMutation>(R"({"source": "Tap"})");
  ASSERT_FALSE(unknown_source.has_value());
  EXPECT_NE(unknown_source.error().message.find("unknown variant `Tap`"), std::string::npos)
      << unknown_source.error().message;

  auto missing = json::from_text<MasterDmxMutation>(R"({"universe": 1})");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().message.find("missing field `start_address`"), std::string::npos)
      << missing.error().message;

  auto twice = json::from_text<MasterDmxMutation>(R"({"universe": 1, "start_address": 2, "universe": 3})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_NE(twice.error().message.find("duplicate field `universe`"), std::string::npos) << twice.error().message;
}

TEST(MasterDmxRequest, TheStartAddressMustLieWithinTheUniverse) {
  struct Case {
    std::uint16_t universe;
    std::uint16_t start;
    bool passes;
  };
  for (const Case c : {Case{0, 0, false}, Case{0, 508, false}, Case{7, 1, true}, Case{65535, 507, true}}) {
    ControlShow show;
    MasterDmxMutation m;
    m.universe = c.universe;
    m.start_address = c.start;
    auto reply = show.run(std::move(m).apply(show.context()));
    EXPECT_EQ(reply_text(reply),
              c.passes ? "no body" : "error bad_request: master DMX start_address must be in 1..507")
        << c.start;
  }
}

TEST(TimecodeRequests, ASeekIsLimitedToTheEndFrameOrTheLastFrameOfADay) {
  struct Case {
    quorvexia::engine::FrameRate rate;
    std::optional<std::uint64_t> end_frame;
    std::uint64_t requested;
    std::uint64_t sent;
  };
  using quorvexia::engine::FrameRate;
  const Case cases[] = {
      {FrameRate::Fps25, std::nullopt, 10'000'000, 2'159'999},
      {FrameRate::Fps24, std::nullopt, 10'000'000, 2'073'599},
      {FrameRate::Fps30NonDrop, std::nullopt, 10'000'000, 2'591'999},
      {FrameRate::Fps25, 9'000, 10'000, 9'000},
      {FrameRate::Fps25, 9'000, 8'999, 8'999},
  };
  for (const auto& c : cases) {
    FakeShowThread show;
    show.state.timecode_rate = c.rate;
    show.state.timeline_end_frame = c.end_frame;
    const std::array<double, 2> timings{};
    auto result = TimecodeSeekFrameMutation(c.requested).apply(ControlContext{show.state, timings});
    ASSERT_TRUE(result.has_value());
    auto& commands = std::get<outcome::Commands>(result->value).commands;
    ASSERT_EQ(commands.size(), 1u);
    const auto seek = seek_of(commands[0]);
    ASSERT_TRUE(seek.has_value());
    EXPECT_EQ(seek->frames, c.sent) << c.requested;
    EXPECT_EQ(seek->rate, c.rate);
  }

  // The real show lands on the limited frame and answers with it.
  ControlShow show;
  EXPECT_EQ(reply_text(show.run(TimecodeSeekFrameMutation(10'000'000).apply(show.context()))),
            "{\"position\":2591999}");
}

TEST(TimecodeRequests, StopAndRewindSettlesOnlyAfterBothReceipts) {
  FakeShowThread show;
  show.state.timecode_rate = quorvexia::engine::FrameRate::Fps25;
  const std::array<double, 2> timings{};
  auto result = TimecodeStopRewindMutation().apply(ControlContext{show.state, timings});
  ASSERT_TRUE(result.has_value());
  Request request(std::move(*result));
  show.send(request.take_sent());
  ASSERT_EQ(show.received.size(), 2u);
  const auto rewind = seek_of(show.received[1]);
  ASSERT_TRUE(rewind.has_value());
  EXPECT_EQ(rewind->frames, 0u);
  EXPECT_EQ(rewind->rate, quorvexia::engine::FrameRate::Fps25);

  const auto tokens = show.received_tokens();
  show.receipt(tokens[0]);
  EXPECT_EQ(reply_text(request.poll(show.publish())), "pending");
  show.receipt(tokens[1]);
  EXPECT_EQ(reply_text(request.poll(show.publish())), "no body");
}

TEST(TimecodeRequests, TheRealTransportPlaysStopsAndRewinds) {
  ControlShow show;
  EXPECT_EQ(reply_text(show.run(TimecodeSeekFrameMutation(500).apply(show.context()))), "{\"position\":500}");
  EXPECT_EQ(reply_text(show.run(TimecodePlayMutation().apply(show.context()))), "no body");
  EXPECT_TRUE(show.state.timecode_playing);
  EXPECT_EQ(reply_text(show.run(TimecodeStopRewindMutation().apply(show.context()))), "no body");
  EXPECT_FALSE(show.state.timecode_playing);
  EXPECT_EQ(show.state.timecode_position, 0u);
}

TEST(BpmRequests, ANonFiniteBpmSendsNothingAndAFiniteOneIsClampedByTheShow) {
  ControlShow show;
  for (float bad : {kNaN, std::numeric_limits<float>::infinity()}) {
    auto result = SetBpmMutation(bad).apply(show.context());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (ControlError{ErrorCode::BadRequest, "bpm must be finite"}));
  }
  EXPECT_EQ(show.state.bpm, 120.0f);
  EXPECT_EQ(reply_text(show.run(SetBpmMutation(1000.0f).apply(show.context()))), "{\"bpm\":300.0}");
  EXPECT_EQ(reply_text(show.run(ResyncBpmMutation().apply(show.context()))), "{\"bpm\":300.0}");
}

TEST(GlobalParamRequest, ValuesAreClampedIntoTheUnitRangeAndNonFiniteOnesRefused) {
  using quorvexia::engine::GlobalOutputParam;
  struct Case {
    float value;
    float same_as;
  };
  for (const Case c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}}) {
    ControlShow clamped;
    ControlShow exact;
    auto a = clamped.run(SetGlobalParamMutation(GlobalOutputParam::Speed, c.value).apply(clamped.context()));
    auto b = exact.run(SetGlobalParamMutation(GlobalOutputParam::Speed, c.same_as).apply(exact.context()));
    EXPECT_EQ(reply_text(a), reply_text(b)) << c.value;
    EXPECT_EQ(clamped.state.project.speed_multiplier, exact.state.project.speed_multiplier) << c.value;
  }
  ControlShow show;
  EXPECT_EQ(reply_text(show.run(SetGlobalParamMutation(GlobalOutputParam::Blackout, 1.7f).apply(show.context()))),
            "{\"param\":\"Blackout\",\"value\":1.0}");
  EXPECT_TRUE(show.state.blackout);
  for (float bad : {kNaN, -std::numeric_limits<float>::infinity()}) {
    auto result = SetGlobalParamMutation(GlobalOutputParam::Blackout, bad).apply(show.context());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), (ControlError{ErrorCode::BadRequest, "value is not a finite number"}));
  }
}

TEST(OnboardingReset, AllOrNothingListedResetsEveryItemAndTheReplyHasNoCommand) {
  ResetOnboardingFlags every;
  every.welcome = every.agreement = every.assign_output_hint = every.missing_laser_hint = true;
  every.modulation_drag_hint = every.laser_receiver_hint = every.node_graph_tour = every.laser_setup_tour = true;
  every.shape_3d_tour = every.effects_tour = every.library_tour = every.timeline_tour = true;
  ResetOnboardingFlags effects_only;
  effects_only.effects_tour = true;
  ResetOnboardingFlags two;
  two.welcome = two.shape_3d_tour = true;
  struct Case {
    std::string_view body;
    ResetOnboardingFlags flags;
  };
  const Case cases[] = {
      {R"(["welcome", "all"])", every},
      {"[]", every},
      {R"(["effects_tour"])", effects_only},
      {R"(["shape_3d_tour", "welcome", "welcome"])", two},
  };
  PipelineState state = PipelineState::make_default();
  const std::array<double, 2> timings{};
  for (const auto& c : cases) {
    auto scopes = json::from_text<std::vector<ResetOnboardingScope>>(c.body);
    ASSERT_TRUE(scopes.has_value()) << c.body;
    auto result = ResetOnboardingMutation(std::move(*scopes)).apply(ControlContext{state, timings});
    ASSERT_TRUE(result.has_value());
    const auto* reset = std::get_if<outcome::ResetOnboarding>(&result->value);
    ASSERT_NE(reset, nullptr) << c.body;
    EXPECT_EQ(reset->flags, c.flags) << c.body;
  }
  auto unknown = json::from_text<std::vector<ResetOnboardingScope>>(R"(["tour"])");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_NE(unknown.error().message.find("expected one of `all`, `welcome`"), std::string::npos)
      << unknown.error().message;
}

}  // namespace global_state_requests_test
