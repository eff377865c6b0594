#pragma once

// The application object in the harness: a fake show, scratch folders for
// the configuration and data, an injected clock and no pause at shut-down.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/shell/preview_app.hpp"
#include "app/tests/fake_show.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "temp_dir.hpp"

namespace quorvexia::app::test {

namespace toolkit = ui::toolkit;

// The fake show, with a polling cost on the fixture's clock: a frame that
// polls once lasts exactly that long.
class TimedShow final : public ShowLink {
 public:
  TimedShow(toolkit::TimePoint& clock, const toolkit::Duration& cost) : clock_(clock), cost_(cost) {}
  void send(runtime::PipelineCommand command) override { inner.send(std::move(command)); }
  const runtime::PipelineState& poll_state() override {
    clock_ += cost_;
    return inner.poll_state();
  }
  bool state_received() const override { return inner.state_received(); }
  void acknowledge_recording_events(std::uint64_t sequence) override {
    acknowledgements.push_back(sequence);
    inner.acknowledge_recording_events(sequence);
  }
  std::vector<std::uint64_t> acknowledgements;
  void stop() override { inner.stop(); }
  runtime::ProjectEditsSent project_edits() const override { return inner.project_edits(); }
  FakeShow inner;

 private:
  toolkit::TimePoint& clock_;
  const toolkit::Duration& cost_;
};

struct ShellFixture {
  engine::test::TempDir scratch;
  std::filesystem::path config_dir = scratch.path() / "config";
  std::filesystem::path data_dir = scratch.path() / "data";
  toolkit::TimePoint clock_now = toolkit::TimePoint{} + std::chrono::hours(1);
  // What one poll of the show's state costs on the clock.
  toolkit::Duration poll_cost{};
  FakeShow* show = nullptr;
  TimedShow* link = nullptr;
  std::unique_ptr<PreviewApp> app;
  toolkit::UiHarness harness;
  // The views the next launch hands the application (none: the base).
  std::unique_ptr<FrameViews> views;
  // The receiver unit id the show was started with.
  std::optional<runtime::laser_receiver::UnitId> started_unit_id;

  ShellFixture() {
    std::filesystem::create_directories(config_dir);
    std::filesystem::create_directories(data_dir);
  }

  AllConfigsLoadResult configs(std::string_view prefs_json = R"({"enabled_dac_types": {"types": []}})") {
    std::filesystem::create_directories(config_dir);
    {
      std::ofstream(config_dir / "prefs.json") << prefs_json;
    }
    return AllConfigs::load_from(config_dir);
  }

  ShellSeams seams() {
    ShellSeams s;
    s.start_show = [this](runtime::PipelineConfig config) {
      started_unit_id = config.laser_receiver_settings;
      auto fake = std::make_unique<TimedShow>(clock_now, poll_cost);
      show = &fake->inner;
      link = fake.get();
      return std::unique_ptr<ShowLink>(std::move(fake));
    };
    s.clock = [this] { return clock_now; };
    s.data_dir = data_dir;
    s.closing_pause = std::chrono::milliseconds(0);
    s.views = std::move(views);
    return s;
  }

  PreviewApp& launch(LaunchArgs args = {}, std::string_view prefs_json = R"({"enabled_dac_types": {"types": []}})") {
    app = PreviewApp::launch(configs(prefs_json), std::move(args), seams());
    return *app;
  }

  // One frame of the application in the harness; the viewport commands it
  // left for the window.
  toolkit::ViewportCommands frame() {
    harness.step([this](toolkit::Ui& ui) { app->update(ui); });
    return harness.ui().take_viewport_commands();
  }
  // A frame in which the window asked to close.
  toolkit::ViewportCommands close_request() {
    harness.push(toolkit::CloseRequested{});
    return frame();
  }
  void advance(toolkit::Duration d) { clock_now += d; }
};

}  // namespace quorvexia::app::test
