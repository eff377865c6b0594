// Launch: the agreement's versions, the start-up project and its message,
// the start-up commands in their order, restored detached windows.

#include <gtest/gtest.h>

#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

TEST(ShellLaunch, FirstFrameRemovesTheMarkerAndLaterFramesLeaveIt) {
  ShellFixture f;
  f.launch();
  const auto marker = f.data_dir / PreviewApp::kMarkerFile;
  std::ofstream(marker) << "launched_at=1\n";
  f.frame();
  EXPECT_FALSE(std::filesystem::exists(marker));
  std::ofstream(marker) << "launched_at=2\n";
  f.frame();
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace quorvexia::app::test
