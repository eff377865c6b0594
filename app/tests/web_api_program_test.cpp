// The web API of the real program in headless mode: it listens where the
// command line says, serves the OpenAPI document and the remote, and runs on
// when its port is taken.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "app/tests/process_support.hpp"
#include "app/tests/web_api_support.hpp"

namespace web_api_program_test {

namespace test = quorvexia::app::test;
using quorvexia::app::web_api::test::curl;

// No DAC discovery, and the listener on loopback only.
void write_prefs(const test::Sandbox& box) {
  std::filesystem::create_directories(box.config());
  std::ofstream(box.config() / "prefs.json")
      << R"({"enabled_dac_types": {"types": []}, "web_api": {"allow_lan": false}})";
}

TEST(WebApiProgram, TheHeadlessProgramServesTheDocumentAndTheRemote) {
  test::Sandbox box;
  write_prefs(box);
  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=0"}, box.env(), log);
  const std::string line = "Web API listening on http://127.0.0.1:";
  ASSERT_TRUE(test::wait_for_text(log, " (API docs at /docs)")) << test::read_file(log);
  const auto text = test::read_file(log);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      text, m, std::regex(R"(Web API listening on http://127\.0\.0\.1:(\d+)/ \(API docs at /docs\))")))
      << text;
  const std::string base = "http://127.0.0.1:" + m[1].str();

  const auto document = curl({base + "/api/v1/openapi.json"});
  EXPECT_EQ(document.status, 200);
  const auto dumped = test::run_program({"--dump-openapi"}, box.env());
  EXPECT_EQ(document.body + "\n", dumped.out);
  const auto page = curl({base + "/"});
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("content-type"), "text/html");

  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
}

TEST(WebApiProgram, ATakenPortIsReportedAndTheProgramRunsOn) {
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::listen(held, 1);
  socklen_t len = sizeof addr;
  ::getsockname(held, reinterpret_cast<sockaddr*>(&addr), &len);
  const auto port = std::to_string(ntohs(addr.sin_port));

  test::Sandbox box;
  write_prefs(box);
  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=" + port}, box.env(), log);
  EXPECT_TRUE(test::wait_for_text(log, "Web API failed: bind 127.0.0.1:" + port + ": "))
      << test::read_file(log);
  EXPECT_TRUE(test::wait_for_text(log, "Running headless\n")) << test::read_file(log);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
  ::close(held);
}

// The program's listening port from its log line.
std::string wait_base_url(const std::filesystem::path& log) {
  if (!test::wait_for_text(log, " (API docs at /docs)")) return {};
  const auto text = test::read_file(log);
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"(Web API listening on http://127\.0\.0\.1:(\d+)/)"))) return {};
  return "http://127.0.0.1:" + m[1].str();
}

TEST(WebApiProgram, ATokenFromTheCommandLineIsAcceptedAndOthersAreNot) {
  test::Sandbox box;
  write_prefs(box);
  const auto issued = test::run_program({"auth", "token", "--name", "ci"}, box.env());
  ASSERT_EQ(issued.status, 0) << issued.err;
  const std::string token = issued.out.substr(0, 43);
  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=0"}, box.env(), log);
  const std::string base = wait_base_url(log);
  ASSERT_FALSE(base.empty()) << test::read_file(log);

  const auto bare = curl({base + "/api/v1/ready"});
  EXPECT_EQ(bare.status, 401);
  EXPECT_EQ(bare.header("www-authenticate"), "Bearer");
  const auto wrong = curl({"-H", "Authorization: Bearer " + std::string(43, 'A'), base + "/api/v1/ready"});
  EXPECT_EQ(wrong.status, 401);
  // Nothing marks the API ready yet; the report is there already.
  const auto report = curl({"-H", "Authorization: Bearer " + token, base + "/api/v1/ready"});
  EXPECT_TRUE(report.status == 200 || report.status == 503) << report.status;
  EXPECT_NE(report.body.find(R"("ready":)"), std::string::npos) << report.body;
  EXPECT_NE(report.body.find(R"("startup":{"outcome":"default","requested_path":null,"error":null})"),
            std::string::npos)
      << report.body;
  // Pairing needs no token, but a JSON body.
  const auto pair = curl({"-X", "POST", "-H", "Content-Type: text/plain", "--data-binary",
                          R"({"code":"000000","name":"x"})", base + "/api/v1/pair"});
  EXPECT_EQ(pair.status, 400);
  EXPECT_NE(pair.body.find("Expected request with `Content-Type: application/json`"), std::string::npos)
      << pair.body;

  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
  EXPECT_EQ(test::read_file(log).find("web API pairing"), std::string::npos) << test::read_file(log);
}

TEST(WebApiProgram, AMissingStartUpProjectIsReportedAsAFallback) {
  test::Sandbox box;
  write_prefs(box);
  const auto issued = test::run_program({"auth", "token"}, box.env());
  ASSERT_EQ(issued.status, 0) << issued.err;
  const auto missing = (box.root / "missing.quor").string();
  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=0", missing}, box.env(), log);
  const std::string base = wait_base_url(log);
  ASSERT_FALSE(base.empty()) << test::read_file(log);
  const auto report = curl({"-H", "Authorization: Bearer " + issued.out.substr(0, 43), base + "/api/v1/ready"});
  EXPECT_NE(report.body.find(R"("startup":{"outcome":"fallback","requested_path":")" + missing +
                             R"(","error":"Project file not found: )" + missing + R"("})"),
            std::string::npos)
      << report.body;
  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
}

TEST(WebApiProgram, WithoutAuthenticationTheProgramRefusesToServeTheNetwork) {
  test::Sandbox box;
  std::filesystem::create_directories(box.config());
  std::ofstream(box.config() / "prefs.json")
      << R"({"enabled_dac_types": {"types": []}, "web_api": {"allow_lan": true}})";
  const auto log = box.root / "program.log";
  const pid_t pid = test::start_program({"--headless", "--web-api-port=0", "--web-no-auth"}, box.env(), log);
  EXPECT_TRUE(test::wait_for_text(log, "Web API failed: --web-no-auth needs allow_lan off; refusing to serve "
                                       "without authentication on the network"))
      << test::read_file(log);
  EXPECT_TRUE(test::wait_for_text(log, "Running headless\n")) << test::read_file(log);
  EXPECT_EQ(test::read_file(log).find("Web API listening"), std::string::npos);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(test::wait_program(pid).status, 0) << test::read_file(log);
}

}  // namespace web_api_program_test
