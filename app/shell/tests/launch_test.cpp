// Launch: the agreement's versions, the start-up project and its message,
// the start-up commands in their order, restored detached windows, and the
// first frame's marker.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

using runtime::ControlCommand;
using runtime::PipelineCommand;

const ControlCommand* control_of(const PipelineCommand& c) {
  const auto* control = std::get_if<PipelineCommand::Control>(&c.value);
  return control ? &control->command : nullptr;
}

TEST(ShellLaunch, StoredAgreementVersionDecidesWhetherTheTermsAreAskedFor) {
  struct Case {
    const char* prefs;
    bool required;
  };
  const Case cases[] = {
      {R"({"accepted_agreement_version": "2026-10-05"})", false},
      {R"({"accepted_agreement_version": "2026-10-04"})", true},
      {R"({"accepted_agreement_version": "2026-1-05"})", true},
      {R"({"accepted_agreement_version": "2026-10-06"})", false},
      {R"({})", true},
  };
  for (const auto& c : cases) {
    ShellFixture f;
    f.launch({}, c.prefs);
    EXPECT_EQ(f.app->agreement->acceptance_required(), c.required) << c.prefs;
  }
}

TEST(ShellLaunch, AProjectThatFailsToOpenLeavesANewProjectAndTheMessage) {
  ShellFixture f;
  const auto broken = f.scratch.path() / "broken.quor";
  std::ofstream(broken) << "not a project";
  LaunchArgs args;
  args.paths = {broken};
  f.launch(std::move(args));
  ASSERT_TRUE(f.app->startup_error_message);
  const std::string& message = *f.app->startup_error_message;
  EXPECT_TRUE(message.starts_with("Could not open \"" + broken.string() + "\":\n\n")) << message;
  EXPECT_TRUE(message.ends_with("\n\nStarted with a new project instead.")) << message;
  EXPECT_GT(message.size(), ("Could not open \"" + broken.string() + "\":\n\n\n\nStarted with a new project instead.").size());
}

TEST(ShellLaunch, StartupCommandsArriveInOrderWithTheBarrierLast) {
  ShellFixture f;
  LaunchArgs args;
  args.web_api = std::make_unique<WebApiHost>(web_api::callback_frontend([] {}), f.config_dir, WebApiPrefs{},
                                              std::nullopt, false);
  const std::uint64_t token = args.web_api->startup_token();
  f.launch(std::move(args), R"({"enabled_dac_types": {"types": []}, "timecode_source": "Smpte"})");
  const auto& sent = f.show->sent;
  ASSERT_GE(sent.size(), 4u);
  std::optional<std::size_t> replace, timecode;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (const auto* c = control_of(sent[i])) {
      if (std::holds_alternative<ControlCommand::ReplaceProject>(c->value)) replace = i;
      if (std::holds_alternative<ControlCommand::ApplyTimecodeSetting>(c->value)) timecode = i;
    }
  }
  ASSERT_TRUE(replace && timecode);
  // The stored settings (step 8) come first, the project, the timecode
  // source, and the barrier last.
  EXPECT_GT(*replace, 0u);
  EXPECT_EQ(*timecode, *replace + 1);
  const auto* barrier = std::get_if<PipelineCommand::Tracked>(&sent.back().value);
  ASSERT_NE(barrier, nullptr);
  EXPECT_EQ(barrier->token, token);
  EXPECT_EQ(*timecode, sent.size() - 2);
}

TEST(ShellLaunch, ADetachedBeamViewStoredOpenIsOpenAgain) {
  struct Case {
    const char* window;
    bool open;
  };
  const Case cases[] = {
      {R"({"open": true, "outer_pos": [100, 80], "inner_size": [800, 600]})", true},
      {R"({"open": false, "outer_pos": [100, 80], "inner_size": [800, 600]})", false},
      {R"({"open": true})", false},  // no geometry stored
  };
  for (const auto& c : cases) {
    ShellFixture f;
    f.launch({}, std::string(R"({"enabled_dac_types": {"types": []}, "detached_windows": {"beam_view": )") +
                     c.window + "}}");
    EXPECT_EQ(f.app->detached.is_open("beam_view"), c.open) << c.window;
    EXPECT_EQ(f.app->beam_view_visible(), c.open) << c.window;
  }
}

TEST(ShellLaunch, PreferencesWithoutAUnitIdGetOneThatIsWrittenAndKept) {
  ShellFixture f;
  f.launch();  // the fixture's preferences name no unit id
  ASSERT_TRUE(f.started_unit_id);
  const runtime::laser_receiver::UnitId first = *f.started_unit_id;
  EXPECT_NE(first, runtime::laser_receiver::UnitId{});
  f.frame();
  // The first frame's persistence hands it to the file's record (written
  // after the debounce, or at shut-down at the latest).
  EXPECT_TRUE(f.app->configs.prefs.dirty);
  EXPECT_EQ(f.app->configs.prefs.value.laser_receiver_idn_unit_id, first);
  f.app.reset();
  std::ifstream in(f.config_dir / "prefs.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"laser_receiver_idn_unit_id\""), std::string::npos) << text;

  // The next launch reads the file as written and starts the show with it.
  f.started_unit_id.reset();
  f.app = PreviewApp::launch(AllConfigs::load_from(f.config_dir), {}, f.seams());
  ASSERT_TRUE(f.started_unit_id);
  EXPECT_EQ(*f.started_unit_id, first);
}

TEST(ShellLaunch, FirstFrameRemovesTheMarkerAndLaterFramesLeaveIt) {
  ShellFixture f;
  f.launch();
  const auto marker = f.data_dir / PreviewApp::kMarkerFile;
  std::ofstream(marker) << "launched_at=1\n";
  f.frame();
  EXPECT_FALSE(std::filesystem::exists(marker));
  std::ofstream(marker) << "launched_at=2\n";
  f.frame();
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace quorvexia::app::test
