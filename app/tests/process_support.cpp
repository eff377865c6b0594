// Child processes of the program for the real-process tests.

#include "app/tests/process_support.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <variant>

#include "app/cli/command_line.hpp"

namespace quorvexia::app::test {

namespace {

// A run that starts the show outside a network namespace of its own must not
// broadcast DAC discovery off the machine: unless the test wrote its own
// preferences, the run finds preferences that enable no DAC family.
void keep_discovery_off(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  if (!std::holds_alternative<cli::NormalStart>(cli::classify(args)) || !cli::has_arg(args, "--headless"))
    return;
  constexpr std::string_view kConfigVar = "QUORVEXIA_CONFIG_DIR=";
  const auto config = std::ranges::find_if(env, [&](const std::string& e) { return e.starts_with(kConfigVar); });
  if (config == env.end()) return;
  const std::filesystem::path dir = config->substr(kConfigVar.size());
  if (std::filesystem::exists(dir / "prefs.json")) return;
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  std::ofstream(dir / "prefs.json") << kNoDiscoveryPrefs;
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int out_fd,
            int err_fd) {
  keep_discovery_off(args, env);
  std::vector<std::string> argv_text{QUORVEXIA_EXE};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  if (const char* path = std::getenv("PATH")) env_text.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvexia-test-XXXXXX").string();
  root = ::mkdtemp(pattern.data());
  std::filesystem::create_directories(runtime());
  std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
}

Sandbox::~Sandbox() {
  std::error_code ec;
  std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(root, ec);
}

std::vector<std::string> Sandbox::env(const std::map<std::string, std::string>& extra) const {
  std::vector<std::string> out{"QUORVEXIA_CONFIG_DIR=" + config().string(),
                               "QUORVEXIA_DATA_DIR=" + data().string(),
                               "XDG_RUNTIME_DIR=" + runtime().string(), "HOME=" + root.string()};
  for (const auto& [k, v] : extra) out.push_back(k + "=" + v);
  return out;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Result wait_program(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
  }
  Result result;
  if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
  return result;
}

Result run_program(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  char out_name[] = "/tmp/quorvexia-out-XXXXXX";
  char err_name[] = "/tmp/quorvexia-err-XXXXXX";
  const int out_fd = ::mkstemp(out_name);
  const int err_fd = ::mkstemp(err_name);
  Result result = wait_program(spawn(args, env, out_fd, err_fd));
  ::close(out_fd);
  ::close(err_fd);
  result.out = read_file(out_name);
  result.err = read_file(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  return result;
}

pid_t start_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::filesystem::path& log) {
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = spawn(args, env, fd, fd);
  ::close(fd);
  return pid;
}

}  // namespace quorvexia::app::test

namespace quorvexia::app::test {
bool wait_for_text(const std::filesystem::path& path, const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (read_file(path).find(text) != std::string::npos) return true;
    ::usleep(10000);
  }
  return false;
}
HeadlessInstance::HeadlessInstance(const Sandbox& box) : log(box.root / "headless.log") {
  pid = start_program({"--headless"}, box.env(), log);
  running = wait_for_text(log, "Running headless\n");
}

HeadlessInstance::~HeadlessInstance() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    wait_program(pid);
  }
}

Result HeadlessInstance::stop_with(int signal) {
  ::kill(pid, signal);
  auto r = wait_program(pid);
  pid = -1;
  return r;
}

}  // namespace quorvexia::app::test
