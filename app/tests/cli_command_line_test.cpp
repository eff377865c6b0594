// Command-line grammar: early commands, launch flags and paths to open.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/cli/command_line.hpp"
#include "app/tests/process_support.hpp"

namespace cli_command_line_test {

using namespace quorvexia::app;
using cli::Args;

TEST(CliClassify, EarlyCommandShapes) {
  EXPECT_TRUE(std::holds_alternative<cli::DumpOpenApi>(cli::classify({"auth", "token", "--dump-openapi"})));
  EXPECT_TRUE(std::holds_alternative<cli::NormalStart>(cli::classify({"x", "auth", "token"})));
  EXPECT_TRUE(std::holds_alternative<cli::NormalStart>(cli::classify({})));
  auto plain = cli::classify({"auth", "token"});
  ASSERT_TRUE(std::holds_alternative<cli::IssueToken>(plain));
  EXPECT_EQ(std::get<cli::IssueToken>(plain).name, "command line");
  auto named = cli::classify({"auth", "token", "--name", "tablet"});
  ASSERT_TRUE(std::holds_alternative<cli::IssueToken>(named));
  EXPECT_EQ(std::get<cli::IssueToken>(named).name, "tablet");
  EXPECT_TRUE(std::holds_alternative<cli::TokenUsage>(cli::classify({"auth", "token", "-n", "x"})));
}

TEST(CliFlags, PortAndTimeoutRules) {
  struct Case {
    Args args;
    std::optional<std::uint16_t> port;
    std::optional<std::uint64_t> timeout;
  };
  const Case cases[] = {
      {{"--web-api-port=abc", "--web-api-port", "9700"}, 9700, {}},
      {{"--web-api-port=65536"}, {}, {}},
      {{"--web-api-port"}, {}, {}},
      {{"--web-api-port=+80", "--web-api-port=81"}, 80, {}},
      {{"--web-api-port=-80"}, {}, {}},
      {{"--web-api-port= 80"}, {}, {}},
      {{"--timeout=x", "--timeout=5"}, {}, {}},
      {{"--timeout=+7"}, {}, 7},
      {{"--timeout="}, {}, {}},
      {{"--timeout=-1"}, {}, {}},
      {{"--timeout=18446744073709551615"}, {}, 18446744073709551615ull},
  };
  for (const auto& c : cases) {
    auto flags = cli::scan_flags(c.args);
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(flags->web_api_port, c.port) << c.args[0];
    EXPECT_EQ(flags->timeout, c.timeout) << c.args[0];
  }
}

TEST(CliFlags, SwitchesAndVirtualDacs) {
  auto flags = cli::scan_flags({"--uncapped-fps", "--headless", "--web-no-auth", "--memory-diagnostics",
                                cli::kInWindowMenuFlag, "--virtual-dacs=3:idn", "--virtual-dacs=99",
                                "--debug-socket"});
  ASSERT_TRUE(flags.has_value());
  EXPECT_TRUE(flags->uncapped_fps && flags->headless && flags->web_no_auth && flags->memory_diagnostics &&
              flags->in_window_menu && flags->debug_socket);
  ASSERT_TRUE(flags->virtual_dacs.has_value());
  EXPECT_EQ(flags->virtual_dacs->count, 3);
  EXPECT_EQ(flags->virtual_dacs->emulation, quorvexia::runtime::dac::VirtualDacEmulation::Idn);
  auto bad = cli::scan_flags({"--virtual-dacs=17"});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "virtual DAC count must be 1 to 16, got '17'");
}

TEST(CliOpenPaths, KeptAndDroppedArguments) {
  test::Sandbox box;
  const auto& root = box.root;
  for (const char* name : {"pic.PNG", "notes.txt", "scan.ild"}) std::ofstream(root / name) << "x";
  std::filesystem::create_directories(root / "folder");
  auto p = [&](const char* name) { return (root / name).string(); };
  const Args args{p("X.QUOR"),           p("a.png"),       p("pic.PNG"), p("notes.txt"),
                  p("folder"),           "--web-api-port", "9700",       p("scan.ild"),
                  "--web-api-port=9700", "9700",           "--flag"};
  const std::vector<std::filesystem::path> expected{root / "X.QUOR", root / "pic.PNG", root / "folder",
                                                    root / "scan.ild"};
  EXPECT_EQ(cli::collect_open_paths(args), expected);
  // After the "=" form, a bare 9700 is a candidate path (missing and
  // without the project extension, so dropped here, but not skipped).
  EXPECT_EQ(cli::collect_open_paths({"--web-api-port=9700", "9700.quor"}),
            std::vector<std::filesystem::path>{"9700.quor"});
  EXPECT_TRUE(cli::collect_open_paths({"--web-api-port", "9700.quor"}).empty());
}

}  // namespace cli_command_line_test
