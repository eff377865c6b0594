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
#include "runtime/pipeline/pipeline.hpp"
#include "temp_dir.hpp"

namespace quorvexia::app::test {

namespace toolkit = ui::toolkit;

struct ShellFixture {
  engine::test::TempDir scratch;
  std::filesystem::path config_dir = scratch.path() / "config";
  std::filesystem::path data_dir = scratch.path() / "data";
  toolkit::TimePoint clock_now = toolkit::TimePoint{} + std::chrono::hours(1);
  // The clock also moves by this much at each reading (a frame's cost).
  toolkit::Duration tick{};
  FakeShow* show = nullptr;
  std::unique_ptr<PreviewApp> app;
  toolkit::UiHarness harness;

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
    s.start_show = [this](runtime::PipelineConfig) {
      auto fake = std::make_unique<FakeShow>();
      show = fake.get();
      return std::unique_ptr<ShowLink>(std::move(fake));
    };
    s.clock = [this] {
      const auto t = clock_now;
      clock_now += tick;
      return t;
    };
    s.data_dir = data_dir;
    s.closing_pause = std::chrono::milliseconds(0);
    return s;
  }

  PreviewApp& launch(LaunchArgs args = {}, std::string_view prefs_json = R"({"enabled_dac_types": {"types": []}})") {
    app = PreviewApp::launch(configs(prefs_json), std::move(args), seams());
    return *app;
  }

  // One frame of the application in the harness.
  void frame() {
    harness.step([this](toolkit::Ui& ui) { app->update(ui); });
  }
};

}  // namespace quorvexia::app::test
