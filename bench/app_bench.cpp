// Start-up costs: a start-up trace mark while the trace is off, token
// generation with its hash, and whole runs of the program's early commands
// (--dump-openapi and the offline token) in a fresh configuration folder.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/auth/token.hpp"
#include "runtime/startup/startup_trace.hpp"

namespace app_bench {

void BM_StartupTraceMarkOff(benchmark::State& state) {
  for (auto _ : state) {
    quorvexia::runtime::startup_trace::mark("config_load");
  }
}
BENCHMARK(BM_StartupTraceMarkOff);

void BM_GenerateTokenAndHash(benchmark::State& state) {
  for (auto _ : state) {
    auto token = quorvexia::app::auth::generate_token();
    benchmark::DoNotOptimize(quorvexia::app::auth::hash_hex(*token));
  }
}
BENCHMARK(BM_GenerateTokenAndHash);

// One run of the program with its output thrown away.
int run_program(const std::vector<std::string>& args, const std::string& config_dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    std::vector<std::string> text{QUORVEXIA_EXE};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string config = "QUORVEXIA_CONFIG_DIR=" + config_dir;
    char* envp[] = {config.data(), nullptr};
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

void run_early_command(benchmark::State& state, const std::vector<std::string>& args) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvexia-bench-XXXXXX").string();
  const std::filesystem::path root = ::mkdtemp(pattern.data());
  for (auto _ : state) {
    if (run_program(args, (root / "config").string()) != 0) state.SkipWithError("the program failed");
  }
  std::filesystem::remove_all(root);
}

void BM_DumpOpenApiRun(benchmark::State& state) { run_early_command(state, {"--dump-openapi"}); }
BENCHMARK(BM_DumpOpenApiRun)->Unit(benchmark::kMillisecond);

// Each run adds one paired device, so prefs.json grows over the runs.
void BM_OfflineTokenRun(benchmark::State& state) { run_early_command(state, {"auth", "token"}); }
BENCHMARK(BM_OfflineTokenRun)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace app_bench
