// The playhead skip and the timeline settings request: what their readers
// take, the checks before anything is sent, the commands in their order,
// and the settings view over the real pipeline.

#include <gtest/gtest.h>

#include "engine/json/reader.hpp"
#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/timeline_settings.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "support/control_show.hpp"

namespace timeline_settings_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::reply_text;
namespace engine = quorvexia::engine;
namespace json = quorvexia::engine::json;

template <class M>
M body(std::string_view text) {
  auto read = json::from_text<M>(text);
  EXPECT_TRUE(read) << text << ": " << (read ? "" : read.error().message);
  return read ? std::move(*read) : M{};
}

const std::vector<PipelineCommand>& sent(const MutationResult& r) {
  static const std::vector<PipelineCommand> none;
  const auto* c = r ? std::get_if<outcome::Commands>(&r->value) : nullptr;
  return c ? c->commands : none;
}

// A command's text: "timecode <index>" or "timeline <kind>".
std::string describe(const PipelineCommand& command) {
  const auto& control = std::get<PipelineCommand::Control>(command.value).command;
  if (const auto* t = std::get_if<ControlCommand::Timecode>(&control.value)) {
    return "timecode " + std::to_string(t->command.index());
  }
  return "timeline " + std::to_string(static_cast<int>(std::get<ControlCommand::Timeline>(control.value).control.kind));
}

TEST(TimelineSkip, SendsFramesUnchangedAndChecksSecondsAgainstTheFrameRange) {
  PipelineState state = PipelineState::make_default();
  const std::array<double, 2> timings{};
  const ControlContext ctx{state, timings};
  const auto back = body<TimelineSkipMutation>(R"({"unit": "frames", "amount": -48})").apply(ctx);
  ASSERT_EQ(sent(back).size(), 1u);
  const auto& control = std::get<PipelineCommand::Control>(sent(back)[0].value).command;
  EXPECT_EQ(std::get<TimecodeCommand::SkipFrames>(std::get<ControlCommand::Timecode>(control.value).command.value).frames,
            -48);
  EXPECT_EQ(error_text(body<TimelineSkipMutation>(R"(["seconds", 0.01])").apply(ctx)), "not refused");
  EXPECT_EQ(error_text(body<TimelineSkipMutation>(R"({"amount": 1e39, "unit": "seconds"})").apply(ctx)),
            "bad_request: seconds exceed supported frame range");
  // 3e17 s at 30 fps is 9e18 frames, below 2^63; 3.1e17 is above.
  EXPECT_EQ(error_text(body<TimelineSkipMutation>(R"({"unit": "seconds", "amount": 3e17})").apply(ctx)), "not refused");
  EXPECT_EQ(error_text(body<TimelineSkipMutation>(R"({"unit": "seconds", "amount": -3.1e17})").apply(ctx)),
            "bad_request: seconds exceed supported frame range");

  for (std::string_view refused : {R"({"unit": "frames", "amount": 1.5})", R"({"unit": "minutes", "amount": 1})",
                                   R"({"unit": "frames"})", R"({"amount": 3})",
                                   R"({"unit": "frames", "amount": 3, "speed": 1})"}) {
    EXPECT_FALSE(json::from_text<TimelineSkipMutation>(refused)) << refused;
  }
}

TEST(TimelineSettings, ChecksEveryValueFirstThenSendsOneCommandPerSettingInOrder) {
  PipelineState state = PipelineState::make_default();
  const std::array<double, 2> timings{};
  const ControlContext ctx{state, timings};
  struct Case {
    std::string_view body;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"frames_per_pixel": 0.01})", "not refused"},
      {R"({"frames_per_pixel": 0.009})", "bad_request: invalid frames_per_pixel"},
      {R"({"frames_per_pixel": 0})", "bad_request: invalid frames_per_pixel"},
      {R"({"frames_per_pixel": 2, "default_duration_frames": 0})", "bad_request: duration must be positive"},
      {R"({"default_fade_in_frames": 900, "default_duration_frames": 10})", "not refused"},
  };
  for (const auto& c : cases) {
    const auto r = body<TimelineSettingsMutation>(c.body).apply(ctx);
    EXPECT_EQ(error_text(r), c.expected) << c.body;
  }
  const auto all = body<TimelineSettingsMutation>(
      R"({"lock_clip_playback": true, "timecode_source": "Mtc", "frame_rate": "Fps25", "default_fade_out_frames": 2,
          "default_fade_in_frames": 1, "snap_enabled": false, "use_bpm_grid": true, "end_frame": 900,
          "default_duration_frames": 60, "frames_per_pixel": 4})")
                       .apply(ctx);
  std::vector<std::string> order;
  for (const auto& c : sent(all)) order.push_back(describe(c));
  EXPECT_EQ(order, (std::vector<std::string>{"timeline 1", "timeline 4", "timeline 0", "timeline 2", "timeline 3",
                                             "timeline 5", "timeline 6", "timecode 6", "timecode 7", "timecode 11"}));
  const auto empty = body<TimelineSettingsMutation>("{}").apply(ctx);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(sent(empty).empty());

  const auto positional = json::from_text<TimelineSettingsMutation>("[2, null, null, null, null, null, null, null, null, true]");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->frames_per_pixel, 2.0f);
  EXPECT_EQ(positional->lock_clip_playback, true);
  for (std::string_view refused : {"[2, null]", R"({"zoom": 2})", R"({"frame_rate": "Fps48"})"}) {
    EXPECT_FALSE(json::from_text<TimelineSettingsMutation>(refused)) << refused;
  }
}

TEST(TimelineSettings, TheViewShowsWhatTheShowThreadApplied) {
  ControlShow show;
  EXPECT_EQ(json::to_text(timeline_settings_json(show.state)),
            R"({"default_duration_frames":600,"default_fade_in_frames":0,"default_fade_out_frames":0,"end_frame":null,)"
            R"("frame_rate":"Fps30NonDrop","frames_per_pixel":1.0,"lock_clip_playback":false,"snap_enabled":true,)"
            R"("timecode_source":"Internal","use_bpm_grid":false})");
  const auto reply = show.run(body<TimelineSettingsMutation>(
      R"({"frames_per_pixel": 0.5, "end_frame": 1200, "frame_rate": "Fps25", "lock_clip_playback": true})")
                                  .apply(show.context()));
  EXPECT_EQ(reply_text(reply), "no body");
  EXPECT_EQ(json::to_text(timeline_settings_json(show.state)),
            R"({"default_duration_frames":600,"default_fade_in_frames":0,"default_fade_out_frames":0,"end_frame":1200,)"
            R"("frame_rate":"Fps25","frames_per_pixel":0.5,"lock_clip_playback":true,"snap_enabled":true,)"
            R"("timecode_source":"Internal","use_bpm_grid":false})");
}

}  // namespace timeline_settings_requests_test
