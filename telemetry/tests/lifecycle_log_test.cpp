// What the lifecycle log keeps on disk, read back with plain file reads.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"
#include "telemetry/lifecycle_log.hpp"

namespace telemetry_test {

using namespace quorvexia::telemetry;
using quorvexia::engine::log::Level;
namespace fs = std::filesystem;
namespace log = quorvexia::engine::log;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test has its own data directory.
class LifecycleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvexia-lifecycle-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    dir_ = root_ / "data";  // not made yet: capture makes it
    ::setenv("QUORVEXIA_DATA_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("QUORVEXIA_DATA_DIR");
    fs::remove_all(root_);
  }
  fs::path current() const { return dir_ / kLifecycleFile; }
  fs::path previous() const { return dir_ / kPreviousLifecycleFile; }

  fs::path root_;
  fs::path dir_;
};

TEST_F(LifecycleFiles, OnlyLifecycleRecordsReachTheFileAndEveryRecordTheRing) {
  struct Case {
    const char* target;
    const char* message;
    bool captured;
  };
  const std::vector<Case> cases{
      {"quorvexia_runtime::dac::manager", "[DAC Session] Opening helios-1", true},
      {"quorvexia_runtime::dac::manager", "[DAC Session] worker DID NOT STOP IN TIME", true},
      {"quorvexia_runtime::dac::manager", "[DAC Session] frame queue at 3", false},
      // Rule b decides alone: the DAC library's target does not rescue it.
      {"quorvexia_dac::presentation::session", "[DAC Session] open slots 3", false},
      {"quorvexia::graphics_launch", "Graphics launch: previous launch did not reach the first frame", true},
      {"quorvexia::graphics_launch", "graphics start", false},
      {"quorvexia::graphics_launch", "Graphics", false},
      {"quorvexia_dac::protocols::helios::backend", "USB Claim of interface 0", true},
      {"quorvexia_runtime::dac::manager", "USB Claim of interface 0", false},
      {"quorvexia-dac::protocols::idn", "Socket CLOSED", true},
      {"quorvexia_dac::protocols::helios::backend", "frame of 400 points", false},
      {"quorvexia_dac::protocols::helios", "[DAC open", true},  // shorter than the prefix: rule c
  };
  LifecycleLog log;
  std::string expected_file;
  ::testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    log.write(Level::Info, c.target, c.message);
    if (c.captured) expected_file += LifecycleLog::format(Level::Info, c.target, c.message) + "\n";
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(current()), expected_file);
  EXPECT_EQ(log.lines().size(), cases.size());
  EXPECT_NE(err.find("[INFO] quorvexia_runtime::dac::manager: [DAC Session] frame queue at 3\n"),
            std::string::npos);
}

// The last case holds "open" only in its target: it must not be captured.
TEST_F(LifecycleFiles, TheTargetAloneDoesNotCapture) {
  LifecycleLog log;
  ::testing::internal::CaptureStderr();
  log.write(Level::Info, "quorvexia_dac::open", "frame");
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(current()));
}

TEST_F(LifecycleFiles, LongLinesAreCutForTheFileOnlyAtACharacterBoundary) {
  const std::string target = "quorvexia_dac::protocols::helios";
  const std::string head = "[INFO] " + target + ": open ";
  struct Case {
    std::string line;
    std::string file;
  };
  // A three-byte character over bytes 16,371 to 16,373 is left out whole.
  std::string straddle = head + std::string(16'371 - head.size(), 'b') + "\xE2\x82\xAC" + std::string(50, 'c');
  const std::vector<Case> cases{
      {head + std::string(20'000 - head.size(), 'a'), head + std::string(16'372 - head.size(), 'a') + " [truncated]"},
      {straddle, straddle.substr(0, 16'371) + " [truncated]"},
      {head + std::string(16'384 - head.size(), 'd'), head + std::string(16'384 - head.size(), 'd')},
  };
  for (const auto& c : cases) {
    fs::remove(current());
    LifecycleLog log;
    ::testing::internal::CaptureStderr();
    log.write(Level::Info, target, std::string_view(c.line).substr(head.size() - 5));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(current()), c.file + "\n");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], c.line);
    EXPECT_EQ(err, c.line + "\n");
  }
  EXPECT_EQ(cases[0].file.size(), 16'384u);
}

TEST_F(LifecycleFiles, AFullFileMovesAsideBeforeTheLineThatWouldPassTheLimit) {
  const std::string target = "quorvexia_dac::protocols::helios";
  const std::string head = "[INFO] " + target + ": ";
  struct Case {
    std::size_t line_bytes;
    bool rotates;
  };
  // 262,000 + 143 + its newline is exactly the limit.
  for (const Case c : {Case{200, true}, Case{143, false}, Case{144, true}}) {
    fs::create_directories(dir_);
    const std::string old_current(262'000, 'x');
    write_file(current(), old_current);
    write_file(previous(), "older session\n");
    const std::string message = "open " + std::string(c.line_bytes - head.size() - 5, 'm');
    LifecycleLog log;
    ::testing::internal::CaptureStderr();
    log.write(Level::Info, target, message);
    ::testing::internal::GetCapturedStderr();
    const std::string line = head + message + "\n";
    if (c.rotates) {
      EXPECT_EQ(read_file(previous()), old_current) << c.line_bytes;
      EXPECT_EQ(read_file(current()), line);
    } else {
      EXPECT_EQ(read_file(previous()), "older session\n");
      EXPECT_EQ(read_file(current()), old_current + line);
    }
  }
}

TEST_F(LifecycleFiles, StartUpRotationLeavesEmptyAndMissingFilesAlone) {
  fs::create_directories(dir_);
  write_file(previous(), "before\n");
  ASSERT_TRUE(rotate_current_to_previous(dir_));  // missing current
  EXPECT_EQ(read_file(previous()), "before\n");
  write_file(current(), "");
  ASSERT_TRUE(rotate_current_to_previous(dir_));  // empty current stays
  EXPECT_TRUE(fs::exists(current()));
  EXPECT_EQ(read_file(previous()), "before\n");

  write_file(current(), "last session\n");
  fs::remove(previous());
  init_lifecycle_files();
  EXPECT_FALSE(fs::exists(current()));
  EXPECT_EQ(read_file(previous()), "last session\n");
}

TEST_F(LifecycleFiles, InitialisationMakesTheDataDirectory) {
  fs::remove_all(dir_);
  // Run once per process: another test may have run it; make the directory
  // the way it does.
  init_lifecycle_files();
  LifecycleLog log;
  ::testing::internal::CaptureStderr();
  log.write(Level::Info, "quorvexia::graphics_launch", "Graphics ready");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(current()), "[INFO] quorvexia::graphics_launch: Graphics ready\n");
}

TEST_F(LifecycleFiles, FileSectionsKeepLeadingAndDropTrailingBlanks) {
  fs::create_directories(dir_);
  struct Case {
    const char* name;
    std::string content;  // empty name: no file
    bool ok;
    std::vector<std::string> sections;
  };
  const std::vector<Case> cases{
      {"missing", "", true, {}},
      {"blank", "\n  \n\t\n", true, {}},
      {"abc", "\n  abc  \n\n", true, {"T\n\n  abc"}},
      {"wide-blank", "abc\xE3\x80\x80\n", true, {"T\nabc"}},  // ideographic space
      {"latin1", "caf\xE9\n", false, {}},
  };
  for (const auto& c : cases) {
    const auto path = dir_ / c.name;
    if (std::string_view(c.name) != "missing") write_file(path, c.content);
    std::vector<std::string> sections;
    const auto result = push_file_section(sections, "T", path);
    EXPECT_EQ(result.has_value(), c.ok) << c.name;
    EXPECT_EQ(sections, c.sections) << c.name;
  }
}

// Records of a real-time thread reach the output, and so the file and its
// sync, on the log writer thread.
class ThreadNoting final : public log::Output {
 public:
  explicit ThreadNoting(std::shared_ptr<LifecycleLog> inner) : inner_(std::move(inner)) {}
  void write(Level level, std::string_view logger, std::string_view message) override {
    if (message.find("Opening") != std::string_view::npos) thread_ = quorvexia::engine::current_thread_name();
    inner_->write(level, logger, message);
  }
  std::string thread_;

 private:
  std::shared_ptr<LifecycleLog> inner_;
};

TEST_F(LifecycleFiles, ARealTimeThreadsCapturedRecordIsWrittenByTheLogWriter) {
  auto inner = std::make_shared<LifecycleLog>();
  auto noting = std::make_shared<ThreadNoting>(inner);
  log::set_output(noting);
  ::testing::internal::CaptureStderr();
  {
    auto show = quorvexia::engine::spawn_named("show", [] {
      log::mark_realtime_thread();
      log::get("quorvexia_runtime::dac::manager").info("[DAC Session] Opening virtual-1");
    });
  }
  log::flush();
  ::testing::internal::GetCapturedStderr();
  log::set_output(nullptr);
  EXPECT_EQ(noting->thread_, quorvexia::engine::thread_os_name("log writer"));
  EXPECT_EQ(read_file(current()), "[INFO] quorvexia_runtime::dac::manager: [DAC Session] Opening virtual-1\n");
}

}  // namespace telemetry_test
