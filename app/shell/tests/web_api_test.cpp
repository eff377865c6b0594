// Web-API servicing on the GUI thread: screenshots (one at a time, the 4 s
// wait, the delivered size), the UI snapshot and PUT /ui's checks, and the
// onboarding reset.

#include <gtest/gtest.h>

#include "app/shell/screenshot/encode.hpp"
#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

constexpr const char* kAccepted = R"({"enabled_dac_types": {"types": []}, "accepted_agreement_version": "2026-10-05"})";

template <class T>
T wait_reply(engine::Receiver<T>& reply) {
  auto r = reply.receive_for(std::chrono::seconds(30));
  EXPECT_TRUE(r.has_value()) << "no reply";
  return std::move(*r);
}

std::pair<engine::Receiver<PngResult>, BridgeSenders> ask_screenshot(ShellFixture& f, std::optional<float> scale) {
  auto [reply, rx] = OneShot<PngResult>::make();
  auto senders = f.app->bridge.senders();
  EXPECT_TRUE(senders.screenshots.try_send(ScreenshotRequest{scale, std::move(reply)}));
  return {std::move(rx), senders};
}

engine::Receiver<UiResult> ask_ui(ShellFixture& f, std::optional<UiUpdate> update) {
  auto [reply, rx] = OneShot<UiResult>::make();
  EXPECT_TRUE(f.app->bridge.senders().ui.try_send(UiRequest{std::move(update), std::move(reply)}));
  return std::move(rx);
}

// The width and height a PNG file declares (its IHDR chunk), read here
// without the encoder's library.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::vector<std::uint8_t>& png) {
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_GE(png.size(), 24u);
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  const auto be = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  return {be(16), be(20)};
}

TEST(ShellWebApi, ASecondScreenshotInTheSameFrameIsRefusedAndTheFirstIsDelivered) {
  ShellFixture f;
  f.launch({}, kAccepted);
  auto [first, s1] = ask_screenshot(f, 0.5f);
  auto [second, s2] = ask_screenshot(f, std::nullopt);
  EXPECT_TRUE(f.frame().screenshot);
  const PngResult refused = wait_reply(second);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, runtime::ErrorCode::ServerBusy);
  EXPECT_EQ(refused.error().message, "a screenshot capture is already in flight");
  EXPECT_FALSE(first.try_receive());

  auto image = std::make_shared<ui::toolkit::Image>(ui::toolkit::Image::blank(64, 32));
  f.harness.push(ui::toolkit::ScreenshotEvent{image});
  f.frame();
  const PngResult png = wait_reply(first);
  ASSERT_TRUE(png.has_value()) << png.error().message;
  EXPECT_EQ(png_size(*png), (std::pair<std::uint32_t, std::uint32_t>{32, 16}));
}

TEST(ShellWebApi, AScreenshotIsAwaitedFourSecondsAndThenTimesOut) {
  ShellFixture f;
  f.launch({}, kAccepted);
  auto [reply, s] = ask_screenshot(f, std::nullopt);
  f.frame();
  f.advance(UiBridge::kScreenshotWait);
  f.frame();
  EXPECT_FALSE(reply.try_receive());  // exactly 4 s: still waiting
  f.advance(std::chrono::microseconds(1));
  f.frame();
  const PngResult late = wait_reply(reply);
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().code, runtime::ErrorCode::SettlementTimeout);
  EXPECT_EQ(late.error().message, "screenshot did not arrive in time");
  // The slot is free again.
  auto [next, s2] = ask_screenshot(f, std::nullopt);
  EXPECT_TRUE(f.frame().screenshot);
  EXPECT_FALSE(next.try_receive());
}

TEST(ShellWebApi, TheDeliveredSizeFollowsTheScale) {
  struct Case {
    std::optional<float> scale;
    int width, height;
  };
  const Case cases[] = {
      {std::nullopt, 1280, 720},        {1.0f, 1280, 720},  {1.0f + 1.1920929e-7f, 1280, 720},
      {1.0f - 1.1920929e-7f / 2, 1280, 720}, {1.0f + 2.4e-7f, 1280, 720}, {0.5f, 640, 360},
      {0.0001f, 1, 1},                  {2.0f, 2560, 1440}, {0.05f, 64, 36},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screenshot::target_size(1280, 720, c.scale), std::make_pair(c.width, c.height))
        << (c.scale ? *c.scale : -1.0f);
  }
}

TEST(ShellWebApi, ResamplingKeepsAFlatImageFlatAndAStepInPlace) {
  auto image = ui::toolkit::Image::blank(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = x < 20 ? 200 : 10;
      p[1] = 77;
      p[2] = 13;
      p[3] = 255;
    }
  for (const auto& [w, h] : {std::pair{20, 10}, std::pair{7, 3}, std::pair{80, 40}, std::pair{1, 1}}) {
    const auto out = screenshot::resize_lanczos3(image, w, h);
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        EXPECT_EQ(out.pixel(x, y)[1], 77) << w << "x" << h;
        EXPECT_EQ(out.pixel(x, y)[3], 255);
      }
    if (w >= 7) {
      EXPECT_GE(out.pixel(0, 0)[0], 195);
      EXPECT_LE(out.pixel(w - 1, 0)[0], 15);
    }
  }
}

TEST(ShellWebApi, UiChangesAreCheckedBeforeAnythingChanges) {
  struct Case {
    const char* name;
    UiUpdate update;
    const char* refusal;  // null: accepted
  };
  UiUpdate settings_tab_only;
  settings_tab_only.settings_tab = SettingsTab::Midi;
  UiUpdate settings_with_modal = settings_tab_only;
  settings_with_modal.modal = std::optional<ModalKind>(ModalKind::Settings);
  UiUpdate focus_on_library;
  focus_on_library.preview_focus = true;
  focus_on_library.workspace_tab = WorkspaceTab::Library;
  UiUpdate laser_tab;
  laser_tab.modal = std::optional<ModalKind>(ModalKind::OutputSettings);
  laser_tab.laser_tab = LaserTab::ProjectionMap;
  UiUpdate focus_without_clip;
  focus_without_clip.preview_focus = true;
  const Case cases[] = {
      {"settings tab alone", settings_tab_only, "settings_tab needs the settings modal"},
      {"settings tab with its modal", settings_with_modal, nullptr},
      {"focus on the library", focus_on_library, "preview_focus shows the clip editor"},
      {"laser tab without a laser", laser_tab, "laser_tab needs output settings with a laser selected"},
      {"focus without a clip", focus_without_clip, "preview_focus needs an open clip on a layer that supports it"},
  };
  for (const auto& c : cases) {
    ShellFixture f;
    f.launch({}, kAccepted);
    auto reply = ask_ui(f, c.update);
    f.frame();
    const UiResult result = wait_reply(reply);
    if (c.refusal) {
      ASSERT_FALSE(result.has_value()) << c.name;
      EXPECT_EQ(result.error().code, runtime::ErrorCode::BadRequest);
      EXPECT_EQ(result.error().message, c.refusal) << c.name;
      EXPECT_EQ(f.app->ui_state.workspace_tab, WorkspaceTab::Library) << c.name;
      EXPECT_EQ(f.app->ui_state.modal, std::nullopt) << c.name;
      EXPECT_EQ(f.app->ui_state.settings_tab, SettingsTab::General) << c.name;
      EXPECT_FALSE(f.app->ui_state.preview_focus) << c.name;
    } else {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message;
      EXPECT_EQ(result->modal, ModalKind::Settings);
      EXPECT_EQ(result->settings_tab, SettingsTab::Midi);
    }
  }
}

TEST(ShellWebApi, ABlockingDialogRefusesAModalAndNullClosesOne) {
  ShellFixture f;
  std::filesystem::create_directories(f.config_dir);
  std::ofstream(f.config_dir / "midi-mappings.json") << "{ not json";
  f.launch({}, kAccepted);
  ASSERT_FALSE(f.app->config_load_errors.empty());
  UiUpdate open;
  open.modal = std::optional<ModalKind>(ModalKind::Settings);
  auto refused = ask_ui(f, open);
  f.frame();
  const UiResult r = wait_reply(refused);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "a blocking dialog is open; see blocking_dialogs");

  f.app->open_modal(ModalKind::Feedback);
  UiUpdate close;
  close.modal = std::optional<ModalKind>();
  auto closed = ask_ui(f, close);
  f.frame();
  const UiResult c = wait_reply(closed);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->modal, std::nullopt);
  EXPECT_EQ(c->blocking_dialogs, std::vector<std::string>{"config_errors"});
}

TEST(ShellWebApi, PreviewFocusSwitchesToTheClipEditorAndHidesTheDeck) {
  ShellFixture f;
  f.launch({}, kAccepted);
  auto state = runtime::PipelineState::make_default();
  engine::clip::Clip clip;
  clip.id = 42;
  state.clips = std::make_shared<const std::vector<engine::clip::Clip>>(std::vector<engine::clip::Clip>{clip});
  state.selected_clip_id = 42;
  f.show->publish(std::move(state));
  UiUpdate focus;
  focus.preview_focus = true;
  auto reply = ask_ui(f, focus);
  f.frame();
  const UiResult r = wait_reply(reply);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->workspace_tab, WorkspaceTab::ClipEditor);
  EXPECT_TRUE(r->preview_focus);
  EXPECT_FALSE(r->clip_deck_visible);
  EXPECT_EQ(r->selection.clip_id, 42u);
}

TEST(ShellWebApi, TheTimelineTabMovesTheAreaToTheWorkspaceThenToTheTimeline) {
  ShellFixture f;
  f.launch({}, kAccepted);
  f.frame();
  UiUpdate tab;
  tab.workspace_tab = WorkspaceTab::Timeline;
  auto reply = ask_ui(f, tab);
  f.frame();
  const UiResult r = wait_reply(reply);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->focus.area, ActiveArea::Workspace);
  auto again = ask_ui(f, std::nullopt);
  f.frame();
  EXPECT_EQ(wait_reply(again)->focus.area, ActiveArea::Timeline);
}

TEST(ShellWebApi, ResettingTheLibraryTourClearsOnlyItsTwoPreferences) {
  ShellFixture f;
  f.launch({}, R"({"enabled_dac_types": {"types": []}, "accepted_agreement_version": "2026-10-05",
                   "has_seen_library_tour": true, "has_seen_timeline_tour": true,
                   "has_seen_assign_output_hint": true, "finished_tours": ["library", "timeline"]})");
  const AppPrefs before = f.app->prefs->prefs();
  ResetOnboardingFlags flags;
  flags.library_tour = true;
  ASSERT_TRUE(f.app->bridge.senders().events.try_send(ResetOnboarding{flags}));
  f.frame();
  AppPrefs expected = before;
  expected.has_seen_library_tour = false;
  expected.finished_tours = {"library", "timeline"};
  expected.finished_tours.erase(expected.finished_tours.begin());
  EXPECT_EQ(f.app->prefs->prefs(), expected);
  EXPECT_FALSE(f.app->agreement->acceptance_required());
}

}  // namespace
}  // namespace quorvexia::app::test
