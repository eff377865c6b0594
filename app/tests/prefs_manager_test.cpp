// The preference manager: what moves `dirty` and `revision`, the setters
// with their own rules, the analytics switches and the hand-off to
// prefs.json.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/prefs/all_configs.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "log_capture.hpp"
#include "telemetry/analytics.hpp"
#include "telemetry/telemetry.hpp"
#include "temp_dir.hpp"

namespace prefs_manager_test {

using quorvexia::app::AllConfigs;
using quorvexia::app::AppPrefs;
using quorvexia::app::DetachedWindowPrefs;
using quorvexia::app::PrefsManager;
using quorvexia::engine::log::Level;
using quorvexia::engine::test::LogCapture;
using quorvexia::engine::test::TempDir;
namespace cf = quorvexia::engine::config_file;
namespace analytics = quorvexia::telemetry::analytics;

// A record that already has its unit id, so a new manager starts clean.
AppPrefs settled() {
  AppPrefs prefs;
  prefs.laser_receiver_idn_unit_id = std::array<std::uint8_t, 16>{1, 2, 3};
  return prefs;
}

struct FirstLaunchCounter : quorvexia::telemetry::Telemetry {
  int first_launches = 0;
  void init(const quorvexia::telemetry::SessionStart&) override {}
  void capture_panic(const quorvexia::telemetry::PanicReport&) override {}
  void replay_pending_panics() override {}
  void capture_first_launch() override { ++first_launches; }
  void capture_session_started() override {}
  void capture_session_ended() override {}
  void capture(std::string_view, const quorvexia::telemetry::EventProperties&) override {}
};

TEST(PrefsManager, StartsCleanAndGivesARecordWithoutUnitIdANewOne) {
  LogCapture logs;
  AppPrefs prefs = settled();
  prefs.fps = 60;
  PrefsManager kept(prefs);
  EXPECT_TRUE(logs.contains(Level::Info, "PrefsManager loaded: fps=60"));
  EXPECT_FALSE(kept.dirty());
  EXPECT_EQ(kept.revision(), 0u);
  EXPECT_EQ(kept.prefs().laser_receiver_idn_unit_id, prefs.laser_receiver_idn_unit_id);

  PrefsManager fresh{AppPrefs{}};
  EXPECT_TRUE(fresh.dirty());
  EXPECT_EQ(fresh.revision(), 1u);
  const auto id = *fresh.prefs().laser_receiver_idn_unit_id;
  EXPECT_EQ(id[6] & 0xF0, 0x40);  // a version-4 UUID
  EXPECT_EQ(id[8] & 0xC0, 0x80);
  EXPECT_NE(id, *PrefsManager{AppPrefs{}}.prefs().laser_receiver_idn_unit_id);

  // The first persistence pass writes it.
  TempDir dir;
  auto configs = AllConfigs::load_from(dir.path()).configs;
  fresh.store_into(configs);
  EXPECT_FALSE(fresh.dirty());
  EXPECT_TRUE(configs.prefs.dirty);
  configs.force_save_all();
  auto again = AllConfigs::load_from(dir.path()).configs;
  EXPECT_EQ(again.prefs.value.laser_receiver_idn_unit_id, id);
  // A clean manager hands nothing over.
  again.prefs.value.fps = 1;
  kept.store_into(again);
  EXPECT_FALSE(again.prefs.dirty);
  EXPECT_EQ(again.prefs.value.fps, 1u);
}

TEST(PrefsManager, PublishedSettersMoveBothMarkersOnlyOnARealChange) {
  struct Case {
    const char* name;
    std::function<void(PrefsManager&)> same;    // the stored value again
    std::function<void(PrefsManager&)> change;  // a new value
  };
  const std::vector<Case> cases = {
      {"fps", [](auto& m) { m.set_fps(60); }, [](auto& m) { m.set_fps(30); }},
      {"auto_check_updates", [](auto& m) { m.set_auto_check_updates(true); },
       [](auto& m) { m.set_auto_check_updates(false); }},
      {"clip_thumbnail_size", [](auto& m) { m.set_clip_thumbnail_size(cf::ClipThumbnailSize::Fit); },
       [](auto& m) { m.set_clip_thumbnail_size(cf::ClipThumbnailSize::Small); }},
      {"timecode_source", [](auto& m) { m.set_timecode_source(quorvexia::engine::TimecodeSource::Internal); },
       [](auto& m) { m.set_timecode_source(quorvexia::engine::TimecodeSource::Mtc); }},
      {"dmx", [](auto& m) { m.set_dmx(cf::DmxPrefs{}); },
       [](auto& m) {
         m.set_dmx(cf::DmxPrefs{true, "eth0"});
       }},
      {"ponk", [](auto& m) { m.set_ponk(cf::PonkPrefs{}); },
       [](auto& m) { m.set_ponk(cf::PonkPrefs{"eth1"}); }},
      {"last_project_path", [](auto& m) { m.set_last_project_path(std::nullopt); },
       [](auto& m) { m.set_last_project_path(std::filesystem::path("/shows/a.quor")); }},
      {"web_api_port", [](auto& m) { m.set_web_api_port(9620); }, [](auto& m) { m.set_web_api_port(9700); }},
      {"crash_diagnostics", [](auto& m) { m.set_crash_diagnostics_enabled(false); },
       [](auto& m) { m.set_crash_diagnostics_enabled(true); }},
      {"accepted_agreement_version", [](auto& m) { m.set_accepted_agreement_version(std::nullopt); },
       [](auto& m) { m.set_accepted_agreement_version("3"); }},
      {"avb_warning", [](auto&) {}, [](auto& m) { m.dismiss_avb_projection_map_warning(); }},
      {"detached_window", [](auto& m) { (void)m.detached_window("beam_view"); },
       [](auto& m) {
         m.set_detached_window("beam_view", DetachedWindowPrefs{true, {}, {}, false});
       }},
  };
  for (const Case& c : cases) {
    PrefsManager m(settled());
    c.same(m);
    EXPECT_FALSE(m.dirty()) << c.name;
    EXPECT_EQ(m.revision(), 0u) << c.name;
    c.change(m);
    EXPECT_TRUE(m.dirty()) << c.name;
    EXPECT_EQ(m.revision(), 1u) << c.name;
    c.change(m);  // the value it now holds
    EXPECT_EQ(m.revision(), 1u) << c.name;
  }
}

TEST(PrefsManager, OnboardingAndLayoutFlagsNeverMoveTheRevision) {
  const std::vector<std::function<void(PrefsManager&)>> setters = {
      [](auto& m) { m.set_has_seen_tour("timeline"); },
      [](auto& m) { m.set_tour_finished("effects", true); },
      [](auto& m) { m.mark_assign_output_hint_seen(); },
      [](auto& m) { m.mark_preview_intro_seen(); },
      [](auto& m) { m.toggle_clip_deck(); },
      [](auto& m) { m.set_show_clip_deck(false); },
      [](auto& m) {
        m.set_focus_companions(cf::FocusCompanions{false, true, true, true});
      },
  };
  for (std::size_t i = 0; i < setters.size(); ++i) {
    PrefsManager m(settled());
    setters[i](m);
    EXPECT_TRUE(m.dirty()) << i;
    EXPECT_EQ(m.revision(), 0u) << i;
  }
  PrefsManager m(settled());
  m.set_has_seen_tour("tours");
  EXPECT_FALSE(m.set_tour_finished("library", false));
  m.reset_hints();
  EXPECT_FALSE(m.dirty());
  m.set_has_seen_tour("shape_3d");
  EXPECT_TRUE(m.prefs().has_seen_shape_3d_tour);
  EXPECT_TRUE(m.set_tour_finished("shape_3d", true));
  EXPECT_FALSE(m.set_tour_finished("shape_3d", true));
  m.mark_missing_laser_hint_seen();
  m.mark_preview_intro_seen();
  m.reset_hints();
  EXPECT_FALSE(m.prefs().has_seen_missing_laser_hint);
  EXPECT_TRUE(m.prefs().has_seen_preview_intro);  // not a hint
  m.reset_tour("shape_3d");
  EXPECT_FALSE(m.prefs().has_seen_shape_3d_tour);
  EXPECT_TRUE(m.prefs().finished_tours.empty());
  EXPECT_EQ(m.revision(), 0u);
}

TEST(PrefsManager, RecentFontsAreMostRecentFirstWithoutRepeatsAndAtMostTen) {
  PrefsManager m(settled());
  for (int i = 0; i < 10; ++i) m.push_recent_text_font("f" + std::to_string(i));
  EXPECT_EQ(m.revision(), 10u);
  m.push_recent_text_font("f9");  // already first
  EXPECT_EQ(m.revision(), 10u);
  m.push_recent_text_font("f10");
  const auto& fonts = m.prefs().recent_text_fonts;
  ASSERT_EQ(fonts.size(), 10u);
  EXPECT_EQ(fonts.front(), "f10");
  EXPECT_EQ(fonts.back(), "f1");  // f0, the oldest, dropped
  m.push_recent_text_font("f6");  // fifth
  const std::vector<std::string> expected = {"f6", "f10", "f9", "f8", "f7", "f5", "f4", "f3", "f2", "f1"};
  EXPECT_EQ(m.prefs().recent_text_fonts, expected);
}

TEST(PrefsManager, LtcFreewheelIsLimitedBeforeComparing) {
  PrefsManager m(settled());
  cf::LtcPrefs ltc;
  ltc.device_id = "Scarlett";
  ltc.freewheel_ms = 5000;
  m.set_ltc(ltc);
  EXPECT_EQ(m.prefs().ltc.freewheel_ms, 2000u);
  EXPECT_EQ(m.revision(), 1u);
  m.set_ltc(ltc);
  EXPECT_EQ(m.revision(), 1u);
  ltc.freewheel_ms = 2000;
  m.set_ltc(ltc);
  EXPECT_EQ(m.revision(), 1u);
}

TEST(PrefsManager, SwitchingAnalyticsOnSendsAPendingFirstLaunchOnce) {
  FirstLaunchCounter telemetry;
  analytics::install(&telemetry);
  AppPrefs prefs = settled();
  prefs.pending_first_launch = true;
  PrefsManager m(prefs);
  m.set_analytics_enabled(false);  // already off
  EXPECT_EQ(m.revision(), 0u);
  m.set_analytics_enabled(true);
  EXPECT_TRUE(analytics::product_analytics_enabled());
  EXPECT_EQ(telemetry.first_launches, 1);
  EXPECT_FALSE(m.prefs().pending_first_launch);
  m.set_analytics_enabled(true);
  EXPECT_EQ(telemetry.first_launches, 1);
  EXPECT_EQ(m.revision(), 1u);
  m.set_analytics_enabled(false);
  EXPECT_FALSE(analytics::product_analytics_enabled());
  analytics::install(nullptr);
}

// The only test here that chooses a device: the run's flag is never cleared.
TEST(PrefsManager, OnlyChoosingAnAudioDeviceMarksTheFeatureUsed) {
  AppPrefs prefs = settled();
  prefs.audio_input_device = "USB";
  PrefsManager m(prefs);
  m.set_audio_input_device(std::nullopt);
  EXPECT_FALSE(m.prefs().audio_input_device);
  EXPECT_EQ(m.revision(), 1u);
  EXPECT_FALSE(analytics::feature_used(analytics::UsageFeature::AudioInput));
  m.set_audio_input_device(std::nullopt);
  EXPECT_EQ(m.revision(), 1u);
  m.set_audio_input_device("Line In");
  EXPECT_EQ(m.revision(), 2u);
  EXPECT_TRUE(analytics::feature_used(analytics::UsageFeature::AudioInput));
  m.set_audio_input_device("Line In");
  EXPECT_EQ(m.revision(), 2u);
}

TEST(PrefsManager, AcceptingAnAgreementClearsTheStoredVersion) {
  AppPrefs prefs = settled();
  prefs.accepted_agreement_version = "2";
  prefs.agreement_version = "2";
  PrefsManager m(prefs);
  m.set_accepted_agreement_version("2");  // same text, but a stored version to clear
  EXPECT_EQ(m.revision(), 1u);
  EXPECT_FALSE(m.prefs().agreement_version);
  m.set_accepted_agreement_version("2");
  EXPECT_EQ(m.revision(), 1u);
  m.set_accepted_agreement_version(std::nullopt);
  EXPECT_EQ(m.revision(), 2u);
  EXPECT_FALSE(m.prefs().accepted_agreement_version);
}

TEST(PrefsManager, PairedDevicesMarkOnlyWhatChanged) {
  PrefsManager m(settled());
  EXPECT_FALSE(m.remove_paired_device("aa"));
  m.clear_paired_devices();
  EXPECT_EQ(m.revision(), 0u);
  m.add_paired_device(cf::PairedDevice{"phone", "aa", 10, 10});
  m.add_paired_device(cf::PairedDevice{"tablet", "bb", 10, 10});
  EXPECT_EQ(m.revision(), 2u);
  m.touch_paired_device("bb", 10);
  m.touch_paired_device("cc", 99);
  EXPECT_EQ(m.revision(), 2u);
  m.touch_paired_device("bb", 20);
  EXPECT_EQ(m.prefs().web_api.paired_devices[1].last_seen_unix, 20u);
  EXPECT_EQ(m.revision(), 3u);
  EXPECT_TRUE(m.remove_paired_device("aa"));
  m.clear_paired_devices();
  EXPECT_TRUE(m.prefs().web_api.paired_devices.empty());
  EXPECT_EQ(m.revision(), 5u);
}

}  // namespace prefs_manager_test
