// The feedback report: what goes in for each ticked option, the log text and
// its cut, and the preferences that may leave the machine.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/feedback/payload.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "engine/json/writer.hpp"
#include "engine/project/project_file.hpp"
#include "engine/util/utf8.hpp"
#include "telemetry/lifecycle_log.hpp"

namespace feedback_payload_test {

namespace fs = std::filesystem;
namespace json = quorvexia::engine::json;
namespace config_file = quorvexia::engine::config_file;
using namespace quorvexia::app::feedback;
using quorvexia::engine::log::Level;
using quorvexia::telemetry::LifecycleLog;

std::set<std::string> keys_of(const json::Value& v) {
  std::set<std::string> out;
  if (const auto* members = v.object()) {
    for (const auto& m : *members) out.insert(m.key);
  }
  return out;
}

class FeedbackPayload : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvexia-feedback-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    ::setenv("QUORVEXIA_DATA_DIR", dir_.c_str(), 1);
    request_.email = "me@example.org";
    request_.message = "it broke";
    request_.category = FeedbackCategory::Bug;
    request_.prefs = &prefs_;
    request_.lasers = &lasers_;
  }
  void TearDown() override {
    ::unsetenv("QUORVEXIA_DATA_DIR");
    fs::remove_all(dir_);
  }
  void write(std::string_view name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  void log_line(const std::string& message) {
    ::testing::internal::CaptureStderr();
    ring_.write(Level::Info, "quorvexia::t", message);
    ::testing::internal::GetCapturedStderr();
  }
  json::Value build() { return build_payload(request_, ring_); }

  fs::path dir_;
  config_file::AppPrefs prefs_;
  config_file::LasersConfig lasers_;
  LifecycleLog ring_;
  FeedbackRequest request_;
};

TEST_F(FeedbackPayload, UntickedOptionsCarryNothing) {
  log_line("kept in the ring");
  write(quorvexia::telemetry::kLifecycleFile, "[INFO] x: Graphics ready\n");
  const auto payload = build();
  EXPECT_EQ(json::to_text(payload),
            R"({"appVersion":"2.7.0","category":"bug","email":"me@example.org","files":{},"includeLogs":false,)"
            R"("logsText":null,"message":"it broke","os":"linux"})");

  request_.category = FeedbackCategory::General;
  request_.email.clear();
  quorvexia::engine::project::ProjectFile project;
  request_.include_project = true;
  EXPECT_EQ(keys_of(*build().find("files")), std::set<std::string>{});  // ticked, but no project given
  request_.project = &project;
  const auto with_project = build();
  EXPECT_EQ(keys_of(*with_project.find("files")), std::set<std::string>{"project.quor"});
  const auto* text = with_project.find("files")->find("project.quor")->string();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(json::parse(*text).has_value());
  EXPECT_EQ(text->find('\n'), std::string::npos);  // compact
  EXPECT_TRUE(with_project.find("logsText")->is_null());
  EXPECT_EQ(*with_project.find("category"), json::Value("general"));
  EXPECT_EQ(*with_project.find("email"), json::Value(""));
}

TEST_F(FeedbackPayload, LogTextJoinsTheFilesAndTheRingInOrder) {
  request_.include_logs = true;
  EXPECT_EQ(*build().find("logsText"), json::Value(""));  // nothing anywhere: empty, not null

  log_line("one");
  log_line("two");
  EXPECT_EQ(*build().find("logsText"), json::Value("in-memory log buffer\n[INFO] quorvexia::t: one\n[INFO] quorvexia::t: two"));

  write(quorvexia::telemetry::kStartupDiagnosticFile, "second instance refused\n");
  write(quorvexia::telemetry::kPreviousLifecycleFile, "  \n\n");  // blank: left out
  write(quorvexia::telemetry::kLifecycleFile, "[INFO] x: Graphics ready\n\n");
  EXPECT_EQ(*build().find("logsText"),
            json::Value("single-instance startup diagnostic\nsecond instance refused\n\n"
                        "current session lifecycle log\n[INFO] x: Graphics ready\n\n"
                        "in-memory log buffer\n[INFO] quorvexia::t: one\n[INFO] quorvexia::t: two"));

  // A file that is no UTF-8 drops every section: the ring text alone.
  write(quorvexia::telemetry::kPreviousLifecycleFile, "caf\xE9\n");
  EXPECT_EQ(*build().find("logsText"), json::Value("[INFO] quorvexia::t: one\n[INFO] quorvexia::t: two"));
}

TEST(FeedbackLogCut, LongLogsKeepTheirHeadAndTailCountedInCharacters) {
  auto text_of = [](std::size_t count, bool wide) {
    std::u32string chars;
    for (std::size_t i = 0; i < count; ++i) {
      chars.push_back(wide ? (i % 2 ? U'\u00E9' : U'\u20AC') + static_cast<char32_t>(i % 7) : U'a' + static_cast<char32_t>(i % 26));
    }
    return chars;
  };
  auto utf8 = [](const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) quorvexia::engine::append_utf8(out, c);
    return out;
  };
  std::u32string note;
  for (char c : kReportLogNote) note.push_back(static_cast<unsigned char>(c));
  ASSERT_EQ(note.size(), 73u);
  for (bool wide : {false, true}) {
    const auto whole = text_of(25'000, wide);
    EXPECT_EQ(cut_to_report_limit(utf8(whole)), utf8(whole)) << wide;
    const auto over = text_of(25'001, wide);
    const auto cut = quorvexia::engine::decode_utf8_lossy(cut_to_report_limit(utf8(over)));
    EXPECT_EQ(cut.size(), 25'000u) << wide;
    EXPECT_EQ(cut, over.substr(0, 4'000) + note + over.substr(25'001 - 20'927)) << wide;
  }
}

TEST_F(FeedbackPayload, OnlyTheCuratedPreferencesLeaveTheMachine) {
  prefs_.device_id = "device-secret";
  prefs_.install_id = "install-secret";
  prefs_.last_project_path = "/home/someone/show.quor";
  prefs_.audio_input_device = "Mic secret";
  prefs_.session_count = 9;
  prefs_.ltc.device_id = "ltc-secret";
  prefs_.dmx.interface = "eth-secret";
  prefs_.dmx.enabled = true;
  prefs_.web_api.paired_devices.push_back({"Phone secret", "deadbeef-token-hash", 1, 2});
  prefs_.audio_channel_configs.push_back({0.1f, 0.9f});
  request_.include_logs = true;

  const auto payload = build();
  const auto* text = payload.find("files")->find("prefs.json")->string();
  ASSERT_NE(text, nullptr);
  for (const char* secret : {"secret", "deadbeef", "show.quor", "session_count", "install_id", "device_id", "token"}) {
    EXPECT_EQ(json::to_text(payload).find(secret), std::string::npos) << secret;
  }
  const auto prefs = json::parse(*text);
  ASSERT_TRUE(prefs.has_value());
  EXPECT_EQ(keys_of(*prefs), std::set<std::string>(std::begin(kReportedPrefs), std::end(kReportedPrefs)));
  EXPECT_EQ(keys_of(*prefs->find("ltc")),
            (std::set<std::string>{"channel", "frame_rate_override", "freewheel_ms", "keep_running_on_loss"}));
  EXPECT_TRUE(prefs->find("ltc")->find("frame_rate_override")->is_null());
  EXPECT_EQ(*prefs->find("dmx"), json::Value(json::Object{{"enabled", true}}));
  EXPECT_EQ(keys_of(*prefs->find("web_api")), (std::set<std::string>{"allow_lan", "enabled", "port"}));
  // Written as the preferences file writes it: the float keeps its short form.
  EXPECT_NE(text->find(R"("audio_channel_configs":[{"gate":0.1,"limit":0.9}])"), std::string::npos) << *text;
  EXPECT_EQ(keys_of(*payload.find("files")), (std::set<std::string>{"lasers.json", "prefs.json"}));
  EXPECT_TRUE(json::parse(*payload.find("files")->find("lasers.json")->string()).has_value());
}

}  // namespace feedback_payload_test
