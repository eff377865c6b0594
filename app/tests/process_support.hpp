#pragma once

// Running the program itself in tests: each run gets its own configuration,
// data and runtime folders under a temporary directory that is removed
// afterwards.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::app::test {

// Preferences that enable no DAC family. A run of the program that starts the
// show (headless, no early command) gets them when its configuration folder
// has no prefs.json yet; a test that writes its own adds their key.
inline constexpr std::string_view kNoDiscoveryPrefs = R"({"enabled_dac_types": {"types": []}})";

struct Sandbox {
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::filesystem::path root;
  std::filesystem::path config() const { return root / "config"; }
  std::filesystem::path data() const { return root / "data"; }
  std::filesystem::path runtime() const { return root / "run"; }
  // The environment of a run: QUORVEXIA_CONFIG_DIR, QUORVEXIA_DATA_DIR,
  // XDG_RUNTIME_DIR and the extra variables given.
  std::vector<std::string> env(const std::map<std::string, std::string>& extra = {}) const;
};

struct Result {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs the program to its end.
Result run_program(const std::vector<std::string>& args, const std::vector<std::string>& env);

// Starts the program in the background; its output goes to `log`.
pid_t start_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::filesystem::path& log);

// Waits for the child's end; gives its result (output not captured).
Result wait_program(pid_t pid);

std::string read_file(const std::filesystem::path& path);

}  // namespace quorvexia::app::test

namespace quorvexia::app::test {
// Polls `path` until it holds `text` (at most about 10 s); false if it never does.
bool wait_for_text(const std::filesystem::path& path, const std::string& text);

// A headless instance running in the background with its output in a file;
// killed at the end of the test unless stopped before.
struct HeadlessInstance {
  explicit HeadlessInstance(const Sandbox& box);
  ~HeadlessInstance();
  HeadlessInstance(const HeadlessInstance&) = delete;
  HeadlessInstance& operator=(const HeadlessInstance&) = delete;

  // Sends `signal` and waits for the end.
  Result stop_with(int signal);

  std::filesystem::path log;
  pid_t pid = -1;
  bool running = false;  // it said "Running headless"
};
}  // namespace quorvexia::app::test
