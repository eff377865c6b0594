// The headless program as a client meets it: tokens from the command line
// (offline, and from the running instance over the local admin socket),
// readiness once the start-up project is in, the information and state
// routes, pairing a second device with a code, and the paired devices kept
// in prefs.json after SIGTERM. Real processes, curl as the client.

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/tests/process_support.hpp"
#include "app/tests/web_api_support.hpp"

namespace web_api_road_test {

namespace test = quorvexia::app::test;
using quorvexia::app::web_api::test::curl;
using namespace std::chrono_literals;

// API off, no DAC discovery, the listener on loopback only.
void write_prefs(const test::Sandbox& box) {
  std::filesystem::create_directories(box.config());
  std::ofstream(box.config() / "prefs.json")
      << R"({"enabled_dac_types": {"types": []}, "web_api": {"enabled": false, "allow_lan": false}})";
}

std::string wait_base_url(const std::filesystem::path& log) {
  if (!test::wait_for_text(log, " (API docs at /docs)")) return {};
  const auto text = test::read_file(log);
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"(Web API listening on http://127\.0\.0\.1:(\d+)/)"))) return {};
  return "http://127.0.0.1:" + m[1].str() + "/api/v1";
}

// Asks /ready until it answers 200 (at most 10 s); every answer before is
// 503. The last reply.
quorvexia::app::web_api::test::HttpReply wait_ready(const std::string& base, const std::string& token) {
  const auto guard = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    auto reply = curl({"-H", "Authorization: Bearer " + token, base + "/ready"});
    if (reply.status != 503 || std::chrono::steady_clock::now() > guard) return reply;
    EXPECT_NE(reply.body.find(R"("ready":false)"), std::string::npos) << reply.body;
  }
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(WebApiRoad, FromFreshFoldersToASecondPairedDevice) {
  test::Sandbox box;
  write_prefs(box);
  const auto issued = test::run_program({"auth", "token", "--name", "ci"}, box.env());
  ASSERT_EQ(issued.status, 0) << issued.err;
  const std::string token = first_line(issued.out);
  ASSERT_EQ(token.size(), 43u);
  const std::string bearer = "Authorization: Bearer " + token;

  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=0"}, box.env(), log);
  const std::string base = wait_base_url(log);
  ASSERT_FALSE(base.empty()) << test::read_file(log);

  const auto ready = wait_ready(base, token);
  EXPECT_EQ(ready.status, 200) << ready.body;
  EXPECT_EQ(ready.body, R"({"ready":true,"startup":{"outcome":"default","requested_path":null,"error":null}})");

  const auto product = curl({"-H", bearer, base + "/product"});
  EXPECT_EQ(product.status, 200);
  EXPECT_TRUE(std::regex_match(product.body, std::regex(R"(\{"name":"Quorvexia","version":"[0-9.]+"\})")))
      << product.body;
  const auto state = curl({"-H", bearer, base + "/state"});
  EXPECT_EQ(state.status, 200);
  for (const char* key : {"any_armed", "bpm", "clip_count", "fps", "frame_count", "laser_count", "measured_fps",
                          "selected_clip", "ui_render_panels_us", "ui_update_us"}) {
    EXPECT_NE(state.body.find("\"" + std::string(key) + "\":"), std::string::npos) << key << " " << state.body;
  }
  EXPECT_EQ(curl({"-H", bearer, base + "/openapi.json"}).status, 200);

  const auto code = curl({"-X", "POST", "-H", bearer, base + "/app/pairing-code"});
  ASSERT_EQ(code.status, 200) << code.body;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(code.body, m, std::regex(R"re(\{"code":"(\d{6})","expires_in_secs":119\})re")))
      << code.body;
  const auto paired = curl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary",
                            R"({"code":")" + m[1].str() + R"(","name":"phone"})", base + "/pair"});
  ASSERT_EQ(paired.status, 200) << paired.body;
  const std::string phone = paired.body.substr(std::string(R"({"token":")").size(), 43);
  EXPECT_EQ(curl({"-H", "Authorization: Bearer " + phone, base + "/state"}).status, 200);
  EXPECT_TRUE(test::wait_for_text(log, "Web API device paired: phone")) << test::read_file(log);

  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
  const auto saved = test::read_file(box.config() / "prefs.json");
  EXPECT_NE(saved.find(R"("name": "ci")"), std::string::npos) << saved;
  EXPECT_NE(saved.find(R"("name": "phone")"), std::string::npos) << saved;
}

TEST(WebApiRoad, TheRunningInstanceSavesATokenBeforeItAnswersAndItWorksAtOnce) {
  test::Sandbox box;
  write_prefs(box);
  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=0"}, box.env(), log);
  const std::string base = wait_base_url(log);
  ASSERT_FALSE(base.empty()) << test::read_file(log);

  const auto issued = test::run_program({"auth", "token", "--name", "ci"}, box.env());
  ASSERT_EQ(issued.status, 0) << issued.err;
  const std::string token = first_line(issued.out);
  EXPECT_EQ(token.size(), 43u) << issued.out;
  // On disk before the answer came.
  EXPECT_NE(test::read_file(box.config() / "prefs.json").find(R"("name": "ci")"), std::string::npos);
  EXPECT_EQ(wait_ready(base, token).status, 200);

  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
}

TEST(WebApiRoad, AReadOnlyPreferenceFileRefusesTheTokenAndAddsNoDevice) {
  test::Sandbox box;
  write_prefs(box);
  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=0"}, box.env(), log);
  ASSERT_FALSE(wait_base_url(log).empty()) << test::read_file(log);
  const auto prefs = box.config() / "prefs.json";
  ::chmod(prefs.c_str(), 0400);

  const auto issued = test::run_program({"auth", "token", "--name", "ci"}, box.env());
  EXPECT_EQ(issued.status, 1);
  EXPECT_TRUE(issued.err.starts_with("error: could not save token: ")) << issued.err;
  EXPECT_TRUE(issued.out.empty()) << issued.out;

  // Writable again, the shut-down saves what the instance holds: no device.
  ::chmod(prefs.c_str(), 0600);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
  EXPECT_EQ(test::read_file(prefs).find(R"("name": "ci")"), std::string::npos) << test::read_file(prefs);
}

}  // namespace web_api_road_test
