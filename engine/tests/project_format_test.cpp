// The project document's written form, its defaults and the DMX records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/json/record.hpp"
#include "engine/project/load.hpp"
#include "engine/project/save.hpp"
#include "fx_test_support.hpp"
#include "log_capture.hpp"

namespace project_format_test {

namespace qj = quorvexia::engine::json;
using quorvexia::engine::BpmSource;
using quorvexia::engine::MaxColumns;
using quorvexia::engine::log::Level;
using quorvexia::engine::project::DmxEffectSlotBinding;
using quorvexia::engine::project::DmxFixturePatch;
using quorvexia::engine::project::encode_project;
using quorvexia::engine::project::load_project_from_str;
using quorvexia::engine::project::LoadedProject;
using quorvexia::engine::project::MasterDmxPatch;
using quorvexia::engine::project::OgDmxConfig;
using quorvexia::engine::project::ProjectFile;
using quorvexia::engine::test::LogCapture;

std::string encoded(const ProjectFile& p) {
  auto text = encode_project(p);
  EXPECT_TRUE(text) << text.error().to_string();
  return text ? *text : std::string();
}

// The members after "bpm_source" in a default document with one change.
std::string tail_of(const ProjectFile& p) {
  const std::string text = encoded(p);
  const auto at = text.find("\"bpm_source\": \"Internal\"");
  return at == std::string::npos ? text : text.substr(at + 24);
}

TEST(ProjectFormat, TheDefaultRecordIsWrittenWithFiveMembersAndNoFinalNewline) {
  EXPECT_EQ(encoded(ProjectFile{}),
            "{\n  \"version\": 34,\n  \"clips\": [],\n  \"bpm\": 120.0,\n  \"speed_multiplier\": 1.0,\n"
            "  \"bpm_source\": \"Internal\"\n}");
  ProjectFile unversioned;
  unversioned.version.reset();
  EXPECT_EQ(encoded(unversioned), encoded(ProjectFile{}));  // saved documents always carry 34
}

TEST(ProjectFormat, ColumnLimitAndMasterPatchAreLeftOutAtTheirDefaults) {
  struct Case {
    MaxColumns columns;
    MasterDmxPatch master;
    std::string tail;
  };
  const Case cases[] = {
      {MaxColumns{}, {}, "\n}"},
      {MaxColumns::limit(8), {}, ",\n  \"max_columns\": {\n    \"Limit\": 8\n  }\n}"},
      {MaxColumns::unlimited(), {}, ",\n  \"max_columns\": \"Unlimited\"\n}"},
      {MaxColumns{},
       {0, 2},
       ",\n  \"master_dmx_patch\": {\n    \"universe\": 0,\n    \"start_address\": 2\n  }\n}"},
  };
  for (const Case& c : cases) {
    ProjectFile p;
    p.max_columns = c.columns;
    p.master_dmx_patch = c.master;
    EXPECT_EQ(tail_of(p), c.tail);
  }
}

TEST(ProjectFormat, MasterPatchSanitizedKeepsTheStartWithinOneTo507) {
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {0, 1}, {1, 1}, {507, 507}, {508, 507}, {600, 507}};
  for (auto [given, expected] : cases) {
    const MasterDmxPatch sane = MasterDmxPatch{3, given}.sanitized();
    EXPECT_EQ(sane.start_address, expected) << given;
    EXPECT_EQ(sane.universe, 3);
  }
}

TEST(ProjectFormat, ANonFiniteTempoIsSavedAsItsDefaultWithAWarningAndReadsBack) {
  LogCapture logs;
  ProjectFile p;
  p.bpm = std::numeric_limits<float>::quiet_NaN();
  const std::string text = encoded(p);
  EXPECT_NE(text.find("\"bpm\": 120.0"), std::string::npos);
  bool named = false;
  for (const auto& r : logs.records())
    named |= r.level == Level::Warn && r.message.find("bpm") != std::string::npos;
  EXPECT_TRUE(named);
  auto back = load_project_from_str(text, std::nullopt);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->project.bpm, 120.0f);
}

TEST(ProjectFormat, GroupEffectsWithANonFiniteValueAreSavedSoTheyLoadAgain) {
  namespace fx = quorvexia::engine::fx;
  ProjectFile p;
  fx::EffectInstance effect = fx::test::tint_effect();
  effect.controls[0] = fx::EffectControl::new_scalar("mix", "Mix", 1, "mix", 0.0f, 1.0f,
                                                     std::numeric_limits<float>::quiet_NaN());
  p.group_effects[7].effects.push_back(effect);

  LogCapture logs;
  const std::string text = encoded(p);
  EXPECT_NE(text.find("\"default\": 0.0"), std::string::npos);
  EXPECT_TRUE(logs.contains(Level::Warn, "default"));
  // A plain writer shows the value as null, which no reader takes.
  EXPECT_NE(qj::to_json_text(effect).find("\"default\":null"), std::string::npos);

  auto back = load_project_from_str(text, std::nullopt);
  ASSERT_TRUE(back) << back.error().to_string();
  const fx::EffectChain& chain = back->project.group_effects.at(7);
  ASSERT_EQ(chain.effects.size(), 1u);
  EXPECT_EQ(chain.effects[0].graph(), effect.graph());
  EXPECT_EQ(chain.effects[0].controls[1], effect.controls[1]);

  const std::string bad_id = R"({"version": 34, "clips": [], "group_effects": {"x": {}}})";
  auto refused = load_project_from_str(bad_id, std::nullopt);
  ASSERT_FALSE(refused);
}

TEST(ProjectFormat, GroupMapsAreWrittenWholeOnceOneEntryHoldsSomething) {
  ProjectFile p;
  p.group_effects[1] = {};
  EXPECT_EQ(tail_of(p), "\n}");
  p.group_effects[2].removed_default_effect_presets = {"x"};
  const std::string text = encoded(p);
  EXPECT_NE(text.find("\"group_effects\": {\n    \"1\": {\n      \"effects\": []\n    },\n    \"2\": {"),
            std::string::npos)
      << text;

  ProjectFile dmx;
  dmx.group_dmx_patches[4] = OgDmxConfig{};
  EXPECT_EQ(tail_of(dmx), "\n}");
  OgDmxConfig third;
  third.effect_slots[2] = DmxEffectSlotBinding{"strobe", "rate"};
  EXPECT_EQ(
      qj::to_json_text(third),
      R"({"effect_slots":[null,null,{"preset_short":"strobe","control_key":"rate"},null,null,null,null]})");
  EXPECT_FALSE(third.is_empty());
  OgDmxConfig patched;
  patched.patch = DmxFixturePatch{2, 10};
  EXPECT_NE(patched, OgDmxConfig{});
  dmx.group_dmx_patches[5] = third;
  auto back = load_project_from_str(encoded(dmx), std::nullopt);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->project.group_dmx_patches, dmx.group_dmx_patches);
}

TEST(ProjectFormat, ReadingTakesDefaultsAndRefusesWrongTypes) {
  auto read = [](std::string_view text) { return load_project_from_str(text, std::nullopt); };
  auto minimal = read(R"({"version": 34, "clips": [], "group_dmx_patches": {"3": {}},
      "master_dmx_patch": {"universe": 2}, "cues": null, "selected_clip": null, "custom_colors": [[255, 0, 128]]})");
  ASSERT_TRUE(minimal) << minimal.error().to_string();
  EXPECT_EQ(minimal->project.group_dmx_patches.at(3), OgDmxConfig{});
  EXPECT_EQ(minimal->project.master_dmx_patch, (MasterDmxPatch{2, 1}));
  EXPECT_FALSE(minimal->project.cues);
  ASSERT_TRUE(minimal->project.custom_colors);
  EXPECT_EQ(minimal->project.custom_colors->at(0)[2], 128);

  auto no_version = read(R"({"version": null, "clips": []})");
  ASSERT_TRUE(no_version);  // an absent version is a legacy document
  EXPECT_TRUE(no_version->imported_legacy);

  struct Case {
    std::string_view text;
    std::string message;
  };
  const Case refused[] = {
      {R"({"version": 34})", "Failed to parse project: missing field `clips` at line 1 column 1"},
      {R"({"version": 34, "clips": [], "link_enabled": 1})",
       "Failed to parse project: link_enabled: invalid type: integer `1`, expected a boolean at line 1 "
       "column "
       "46"},
      {R"({"version": 34, "clips": [], "group_dmx_patches": {"x": {}}})",
       "Failed to parse project: group_dmx_patches: invalid value: string \"x\", expected a decimal "
       "output-group "
       "id at line 1 column 51"},
      {R"({"version": 34, "clips": [], "group_dmx_patches": {"1": {"effect_slots": [null, null, null, null, null,
         null, {"preset_short": "a"}]}}})",
       "Failed to parse project: group_dmx_patches.1.effect_slots[6]: missing field `control_key` at line 2 "
       "column 16"},
  };
  for (const Case& c : refused) {
    auto r = read(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().to_string(), c.message);
  }
}

TEST(ProjectFormat, TheTempoSourceDefaultsToInternalAndRefusesARepeat) {
  auto linked = load_project_from_str(R"({"version": 34, "clips": [], "bpm_source": "Link"})", std::nullopt);
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->project.bpm_source, BpmSource::Link);
  auto plain = load_project_from_str(R"({"version": 34, "clips": []})", std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->project.bpm_source, BpmSource::Internal);
  auto twice = load_project_from_str(
      R"({"version": 34, "clips": [], "bpm_source": "Link", "bpm_source": "Timeline"})", std::nullopt);
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().to_string().find("duplicate field `bpm_source`"), std::string::npos);
  auto bad = load_project_from_str(R"({"version": 34, "clips": [], "bpm_source": "link"})", std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string().rfind("Failed to parse project: bpm_source: unknown variant `link`", 0),
            0u);
}

TEST(ProjectFormat, LinkEnabledPicksTheLinkSourceOnceAndIsNeverWritten) {
  auto loaded = quorvexia::engine::project::load_project_from_str_to_loaded(
      R"({"version": 34, "clips": [], "link_enabled": true})", std::nullopt);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->bpm_source, BpmSource::Link);
  const ProjectFile payload = loaded->replace_payload();
  EXPECT_FALSE(payload.link_enabled);
  EXPECT_EQ(payload.bpm_source, BpmSource::Link);
  ProjectFile raw = loaded->project;
  ASSERT_TRUE(raw.link_enabled);
  EXPECT_EQ(encoded(raw).find("link_enabled"), std::string::npos);
}

}  // namespace project_format_test
