// The program's start against files that are not what their names promise:
// project paths naming a device, a FIFO, a folder or an oversized file, a
// FIFO in place of a configuration file, and a stop signal while the start
// is held up.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/tests/process_support.hpp"
#include "engine/util/whole_file.hpp"

namespace startup_files_test {

using quorvexia::app::test::run_program;
using quorvexia::app::test::Sandbox;
namespace test = quorvexia::app::test;
namespace fs = std::filesystem;

// Into the configuration folder, made private as the program wants it.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  fs::permissions(path.parent_path(), fs::perms::owner_all);
  std::ofstream(path) << text;
}

// Polls the process's threads until one has `name` (at most about 10 s).
bool wait_for_thread(pid_t pid, const std::string& name) {
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  for (int i = 0; i < 1000; ++i) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
      std::string comm;
      std::getline(std::ifstream(task.path() / "comm"), comm);
      if (comm == name) return true;
    }
    ::usleep(10000);
  }
  return false;
}

TEST(StartupFiles, AProjectPathThatIsNoReadableDocumentFallsBackWithItsReasonAndNoHang) {
  Sandbox box;
  fs::create_directories(box.root / "shows");
  const fs::path zero = box.root / "shows/zero.quor";
  fs::create_symlink("/dev/zero", zero);
  const fs::path fifo = box.root / "shows/fifo.quor";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = box.root / "shows/folder.quor";
  fs::create_directories(folder);
  // Sparse: above the limit without a gigabyte on disk.
  const fs::path big = box.root / "shows/big.quor";
  std::ofstream(big).close();
  fs::resize_file(big, quorvexia::engine::kProjectFileLimit + 1);

  struct Case {
    fs::path path;
    bool remembered;  // the last project of the preferences, not a command-line path
    std::string reason;
  };
  for (const Case& c : {
           Case{zero, false, zero.string() + " is not a regular file"},
           Case{zero, true, zero.string() + " is not a regular file"},
           Case{fifo, false, fifo.string() + " is not a regular file"},
           Case{fifo, true, fifo.string() + " is not a regular file"},
           Case{folder, false, "Is a directory"},
           Case{big, false, big.string() + " is larger than 1024 MiB (1073741825 bytes)"},
       }) {
    const std::string prefs = c.remembered ? R"({"enabled_dac_types": {"types": []}, "last_project_path": ")" +
                                                 c.path.string() + "\"}"
                                           : std::string(test::kNoDiscoveryPrefs);
    write(box.config() / "prefs.json", prefs);
    std::vector<std::string> args{"--headless", "--timeout=0"};
    if (!c.remembered) args.push_back(c.path.string());
    const auto r = run_program(args, box.env());
    EXPECT_EQ(r.status, 0) << c.path << "\n" << r.err;
    const std::string line = "Failed to load last project \"" + c.path.string() + "\": IO error: " + c.reason;
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.err.find("Shutting down"), std::string::npos) << r.err;
  }
}

TEST(StartupFiles, AFifoInPlaceOfTheLaserSetupIsRefusedWithItsReasonAndTheStartGoesOn) {
  Sandbox box;
  write(box.config() / "prefs.json", std::string(test::kNoDiscoveryPrefs));
  const fs::path lasers = box.config() / "lasers.json";
  ASSERT_EQ(::mkfifo(lasers.c_str(), 0600), 0);
  const auto r = run_program({"--headless", "--timeout=0"}, box.env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Config load error: Failed to load lasers.json: IO error: " + lasers.string() +
                       " is not a regular file"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Shutting down"), std::string::npos) << r.err;
}

TEST(StartupFiles, SigtermWhileTheStartIsHeldUpEndsTheProgram) {
  Sandbox box;
  // The program's output goes into a pipe filled to the brim, so its first
  // log line, while it loads its configuration, waits for ever.
  const fs::path output = box.root / "output";
  ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
  const int reader = ::open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int filler = ::open(output.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  const pid_t pid = test::start_program({"--headless"}, box.env(), output);
  const bool watched = wait_for_thread(pid, "signals");
  ::kill(pid, watched ? SIGTERM : SIGKILL);
  const auto r = test::wait_program(pid);
  ::close(filler);
  ::close(reader);
  ASSERT_TRUE(watched) << "no signal watch while the start is held up";
  EXPECT_EQ(r.signal, SIGTERM);
}

TEST(StartupFiles, ATestRunOfTheShowEnablesNoDacDiscovery) {
  Sandbox box;
  const auto r = run_program({"--headless", "--timeout=0"}, box.env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[DAC Discovery] Starting with enabled types: []"), std::string::npos) << r.err;
}

}  // namespace startup_files_test
