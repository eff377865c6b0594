// The OSC configuration file's record: defaults of absent keys, the written
// form and the refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/record.hpp"
#include "runtime/prefs/osc_config.hpp"

namespace osc_config_test {

namespace json = quorvexia::engine::json;
using namespace quorvexia::runtime;

TEST(OscConfigTest, EmptyObjectReadsAsDefaults) {
  auto config = json::from_text<OscConfig>("{}");
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_TRUE(config->mappings.empty());
  EXPECT_FALSE(config->connection.enabled);
  EXPECT_EQ(config->connection.input_port, 8000);
  EXPECT_EQ(config->connection.output_host, "127.0.0.1");
  EXPECT_EQ(config->connection.output_port, 9000);
  EXPECT_EQ(*config, OscConfig{});

  auto enabled_only = json::from_text<OscConfig>(R"({"connection":{"enabled":true}})");
  ASSERT_TRUE(enabled_only) << enabled_only.error().message;
  OscPrefs expected;
  expected.enabled = true;
  EXPECT_EQ(enabled_only->connection, expected);
}

TEST(OscConfigTest, WritesMappingsThenConnectionAndReadsBack) {
  OscConfig config;
  config.mappings.push_back(OscMapping{"/fader/1", target::Macro{0}, {0.0F, 127.0F}});
  config.mappings.push_back(OscMapping{"/go", target::Cue{CueParam{CueAction::Next}}});
  config.connection.enabled = true;
  config.connection.output_host = "show.local";
  const std::string text = json::to_json_text(config);
  EXPECT_EQ(
      text,
      R"({"mappings":[{"address":"/fader/1","target":{"Macro":0},"range":[0.0,127.0]},)"
      R"({"address":"/go","target":{"Cue":"Next"}}],)"
      R"("connection":{"enabled":true,"input_port":8000,"output_host":"show.local","output_port":9000}})");
  auto back = json::from_text<OscConfig>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, config);
}

TEST(OscConfigTest, RefusesBadPortsTypesAndRepeats) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"connection":{"input_port":70000}})", "invalid value: integer `70000`, expected u16"},
      {R"({"connection":{"output_port":-1}})", "invalid value: integer `-1`, expected u16"},
      {R"({"connection":5})", "invalid type: integer `5`, expected struct OscPrefs"},
      {R"("osc")", "invalid type: string \"osc\", expected struct OscConfig"},
      {R"({"mappings":[],"mappings":[]})", "duplicate field `mappings`"},
      {R"({"mappings":[{"target":{"Macro":0}}]})", "missing field `address`"},
  };
  for (const auto& c : cases) {
    auto got = json::from_text<OscConfig>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().message, c.message) << c.text;
  }
}

TEST(OscConfigTest, DiagnosticTextNamesTheTypeThenTheFields) {
  OscPrefs prefs;
  EXPECT_EQ(debug_string(prefs),
            "OscPrefs { enabled: false, input_port: 8000, output_host: \"127.0.0.1\", output_port: 9000 }");
}

}  // namespace osc_config_test
