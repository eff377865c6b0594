// The windowed program itself, under the virtual X server ctest starts for
// it: the window opens, says what draws it, reaches its first frame and
// closes by itself.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/tests/process_support.hpp"

namespace quorvexia::app::test {
namespace {

TEST(ShellProgram, WindowOpensLogsGlAndClosesOnTime) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) GTEST_SKIP() << "needs a display; ctest runs this under xvfb-run";
  Sandbox box;
  std::filesystem::create_directories(box.config());
  std::ofstream(box.config() / "prefs.json") << kNoDiscoveryPrefs;
  std::map<std::string, std::string> extra{{"DISPLAY", display}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
  if (const char* auth = std::getenv("XAUTHORITY")) extra.emplace("XAUTHORITY", auth);

  // The window closes itself two seconds after launch; the shut-down
  // watchdog would end the process with status 1 had the closing taken
  // more than its 5 s.
  const Result r = run_program({"--timeout=2"}, box.env(extra));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[INFO] quorvexia: Graphics backends: GL\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[INFO] quorvexia: Graphics adapter: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[INFO] quorvexia::app: Using gl renderer\n"), std::string::npos) << r.err;
  // The first frame removed the marker written before the window opened.
  EXPECT_FALSE(std::filesystem::exists(box.data() / "graphics-launch.marker"));
  EXPECT_TRUE(std::filesystem::is_directory(box.data() / "gui"));
}

}  // namespace
}  // namespace quorvexia::app::test
