// The stored form of prefs.json.
#include <gtest/gtest.h>

#include <string>

#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/prefs_debug.hpp"
#include "engine/json/record.hpp"

namespace config_file_prefs_test {

namespace qj = quorvexia::engine::json;
using quorvexia::engine::config_file::AppPrefs;
using quorvexia::engine::config_file::DacTypeName;
using quorvexia::engine::config_file::DetachedWindowState;

std::string file_text(const AppPrefs& p) { return qj::to_file_text(p); }

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(PrefsFormat, FreshPreferencesWriteTheirDefaults) {
  const std::string text = file_text(AppPrefs{});
  EXPECT_EQ(text.rfind("{\n  \"last_project_path\": null,\n  \"preview\": {\n    \"show_video\": true,", 0),
            0u);
  for (std::string_view part :
       {"\"fps\": 60", "\"show_clip_deck\": true", "\"clip_thumbnail_size\": \"Fit\"",
        "\"timeline_waveform_style\": \"spectrum\"", "\"ponk\": {}", "\"afterglow_blur\": 0.3",
        "\"ltc\": {\n    \"channel\": 0,\n    \"freewheel_ms\": 500,",
        "\"timeline_follow\": {\n    \"enabled\": true,\n    \"mode\": \"Page\"",
        "\"web_api\": {\n    \"enabled\": false,\n    \"port\": 9620,\n    \"allow_lan\": true,\n    "
        "\"paired_devices\": []"})
    EXPECT_TRUE(has(text, part)) << part;
  for (std::string_view absent : {"Oscilloscope", "session_count", "pending_first_launch", "finished_tours",
                                  "detached_windows", "device_id", "timeline_audio_track_expanded"})
    EXPECT_FALSE(has(text, absent)) << absent;
  EXPECT_TRUE(has(text, "\"Helios\"") && has(text, "\"Avb\""));
  EXPECT_EQ(text.back(), '}');
}

TEST(PrefsFormat, OptionalKeysAppearOnlyWhenSetAndReadBack) {
  AppPrefs p;
  p.session_count = 1;
  p.pending_first_launch = true;
  p.finished_tours = {"timeline", "effects", "timeline"};
  p.enabled_dac_types.types.push_back({DacTypeName::Kind::Custom, "Mine"});
  p.ponk.interface = "eth0";
  p.detached_windows["scope"] =
      DetachedWindowState{true, std::array<float, 2>{10.0f, 20.0f}, std::nullopt, false};
  p.laser_receiver_idn_unit_id = std::array<std::uint8_t, 16>{1, 2, 3};
  const std::string text = file_text(p);
  for (std::string_view part :
       {"\"session_count\": 1", "\"pending_first_launch\": true",
        "\"finished_tours\": [\n    \"effects\",\n    \"timeline\"\n  ]",
        "{\n        \"Custom\": \"Mine\"\n      }", "\"ponk\": {\n    \"interface\": \"eth0\"\n  }",
        "\"scope\": {\n      \"open\": true,\n      \"outer_pos\": [\n        10.0,\n        20.0\n      ]\n "
        "   }"})
    EXPECT_TRUE(has(text, part)) << part << "\n" << text;
  auto back = qj::from_text<AppPrefs>(text);
  ASSERT_TRUE(back) << back.error().message;
  p.finished_tours = {"effects", "timeline"};
  EXPECT_EQ(*back, p);
}

TEST(PrefsFormat, ReadingFillsDefaultsSkipsUnknownKeysAndRefusesRepeats) {
  for (std::string_view text : {"{}", R"({"future_key": [1, {"x": 2}], "other": null})"}) {
    auto p = qj::from_text<AppPrefs>(text);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, AppPrefs{});
  }
  auto partial = qj::from_text<AppPrefs>(R"({"preview": {"glow": 0.5}, "ltc": {"channel": 2}})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->preview.glow, 0.5f);
  EXPECT_TRUE(partial->preview.show_video);
  EXPECT_EQ(partial->ltc.freewheel_ms, 500u);

  struct Case {
    std::string_view text;
    std::string message;
  };
  const Case refused[] = {
      {R"({"fps": 1, "fps": 2})", "duplicate field `fps`"},
      {R"({"enabled_dac_types": {"types": ["Laser"]}})",
       "unknown variant `Laser`, expected one of `Helios`, `EtherDream`, `Idn`, `LaserCubeNetwork`, "
       "`LaserCubeUsb`, `Oscilloscope`, `Avb`, `Custom`, `LasercubeWifi`, `LasercubeUsb`"},
      {R"({"clip_thumbnail_size": "Huge"})",
       "unknown variant `Huge`, expected one of `Small`, `Medium`, `Large`, `Fit`"},
      {R"({"has_seen_welcome": 1})", "invalid type: integer `1`, expected a boolean"},
  };
  for (const Case& c : refused) {
    auto r = qj::from_text<AppPrefs>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(PrefsFormat, ControlAndAudioBlocksTakeTheirDefaultsAndDropUnsetKeys) {
  auto p = qj::from_text<AppPrefs>(
      R"({"ltc": {"device_id": "In 1", "frame_rate_override": null, "channel": 3}, "ponk": {},
          "dmx": {"enabled": true}, "audio_channel_configs": [{}, {"limit": 0.5}]})");
  ASSERT_TRUE(p) << p.error().message;
  EXPECT_EQ(p->ltc.freewheel_ms, 500u);
  EXPECT_FALSE(p->ltc.frame_rate_override);
  EXPECT_FALSE(p->ltc.keep_running_on_loss);
  EXPECT_FALSE(p->ponk.interface);
  EXPECT_FALSE(p->dmx.interface);
  ASSERT_EQ(p->audio_channel_configs.size(), 2u);
  EXPECT_EQ(p->audio_channel_configs[0].gate, 0.0f);
  EXPECT_EQ(p->audio_channel_configs[0].limit, 1.0f);
  EXPECT_EQ(p->audio_channel_configs[1].limit, 0.5f);
  const std::string text = file_text(*p);
  EXPECT_TRUE(has(text, "\"ltc\": {\n    \"device_id\": \"In 1\",\n    \"channel\": 3,")) << text;
  EXPECT_FALSE(has(text, "frame_rate_override"));
  EXPECT_TRUE(has(text, "\"ponk\": {}"));
  EXPECT_TRUE(has(text, "\"dmx\": {\n    \"enabled\": true\n  }"));
  EXPECT_EQ(*qj::from_text<AppPrefs>(text), *p);

  struct Case {
    std::string_view text;
    std::string message;
  };
  const Case refused[] = {
      {R"({"ltc": {"freewheel_ms": -1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"ltc": {"frame_rate_override": "Fps60"}})",
       "unknown variant `Fps60`, expected one of `Fps24`, `Fps25`, `Fps2997DropFrame`, `Fps30NonDrop`"},
      {R"({"ponk": 5})", "invalid type: integer `5`, expected struct PonkPrefs"},
      {R"({"dmx": {"enabled": false, "enabled": true}})", "duplicate field `enabled`"},
  };
  for (const Case& c : refused) {
    auto r = qj::from_text<AppPrefs>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
}

TEST(PrefsFormat, FractionsReadPercentagesAndClamp) {
  struct Case {
    std::string_view number;
    float expected;
  };
  const Case cases[] = {{"0.5", 0.5f}, {"30", 0.3f},  {"100", 1.0f},  {"150", 1.0f},
                        {"1", 1.0f},   {"-2", 0.0f},  {"-0.5", 0.0f}, {"1.0000000596046448", 1.0f},
                        {"250", 1.0f}, {"0", 0.0f},   {"1e2", 1.0f},  {"0.75", 0.75f}};
  for (const Case& c : cases) {
    for (std::string_view key : {"afterglow", "afterglow_blur", "glow"}) {
      const std::string text = "{\"preview\": {\"" + std::string(key) + "\": " + std::string(c.number) + "}}";
      auto p = qj::from_text<AppPrefs>(text);
      ASSERT_TRUE(p) << text << ": " << p.error().message;
      const float got = key == "glow" ? p->preview.glow
                        : key == "afterglow" ? p->preview.afterglow
                                             : p->preview.afterglow_blur;
      EXPECT_FLOAT_EQ(got, c.expected) << text;
    }
  }
  for (std::string_view text : {R"({"preview": {"glow": "0.5"}})", R"({"preview": {"afterglow": null}})",
                                R"({"preview": {"afterglow_blur": true}})"})
    EXPECT_FALSE(qj::from_text<AppPrefs>(text)) << text;
}

TEST(PrefsFormat, OlderAndSparseEntriesReadAsTheirCurrentForm) {
  auto present = qj::from_text<AppPrefs>(R"({"preview": {}})");
  ASSERT_TRUE(present);
  EXPECT_TRUE(present->preview.show_checkered);
  EXPECT_FALSE(present->preview.show_oscilloscope_grid);
  auto absent = qj::from_text<AppPrefs>("{}");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->preview.show_checkered);
  EXPECT_TRUE(absent->preview.show_oscilloscope_grid);

  using K = DacTypeName::Kind;
  struct Types {
    std::string_view text;
    std::vector<DacTypeName> expected;
  };
  const Types types[] = {
      {R"(["LasercubeWifi"])", {{K::LaserCubeNetwork, {}}}},
      {R"(["LasercubeUsb", "Idn"])", {{K::LaserCubeUsb, {}}, {K::Idn, {}}}},
      {"[]", {}},
  };
  for (const Types& t : types) {
    const std::string text = R"({"enabled_dac_types": {"types": )" + std::string(t.text) + "}}";
    auto p = qj::from_text<AppPrefs>(text);
    ASSERT_TRUE(p) << text;
    EXPECT_EQ(p->enabled_dac_types.types, t.expected) << text;
    const std::string written = file_text(*p);
    EXPECT_FALSE(has(written, "Lasercube")) << written;
  }
  auto wifi = qj::from_text<AppPrefs>(R"({"enabled_dac_types": {"types": ["LasercubeWifi"]}})");
  EXPECT_TRUE(has(file_text(*wifi), "\"types\": [\n      \"LaserCubeNetwork\"\n    ]"));

  auto device = qj::from_text<AppPrefs>(
      R"({"web_api": {"paired_devices": [{"name": "Phone", "token_sha256_hex": "ab"}]}})");
  ASSERT_TRUE(device) << device.error().message;
  ASSERT_EQ(device->web_api.paired_devices.size(), 1u);
  EXPECT_EQ(device->web_api.paired_devices[0].created_at_unix, 0u);
  EXPECT_EQ(device->web_api.paired_devices[0].last_seen_unix, 0u);

  for (std::string_view text : {
           R"({"web_api": {"paired_devices": [{"name": "Phone"}]}})",
           R"({"laser_receiver_idn_unit_id": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})",
           R"({"laser_receiver_idn_unit_id": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]})",
           R"({"fps": -1})",
           R"({"fps": 60.5})",
       })
    EXPECT_FALSE(qj::from_text<AppPrefs>(text)) << text;
}

TEST(PrefsFormat, DiagnosticTextsNameTheTypeThenTheFields) {
  namespace cf = quorvexia::engine::config_file;
  cf::LtcPrefs ltc;
  ltc.frame_rate_override = quorvexia::engine::FrameRate::Fps25;
  EXPECT_EQ(cf::debug_string(ltc),
            "LtcPrefs { device_id: none, frame_rate_override: Fps25, channel: 0, freewheel_ms: 500, "
            "keep_running_on_loss: false }");
  EXPECT_EQ(cf::debug_string(cf::DmxPrefs{true, "eth0"}), "DmxPrefs { enabled: true, interface: \"eth0\" }");
  EXPECT_EQ(cf::debug_string(cf::AudioChannelConfig{}), "AudioChannelConfig { gate: 0.0, limit: 1.0 }");
}

}  // namespace config_file_prefs_test
