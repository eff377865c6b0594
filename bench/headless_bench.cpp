// Headless mode: one round of host work with nothing to do and with a show
// publishing at 60 fps (learning over 256 recent MIDI events, persistence
// with nothing changed), in microseconds and heap allocations per round;
// the program's launch until "Running headless", its stop on SIGTERM, and
// its idle CPU share over 60 s.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless/headless_host.hpp"
#include "testing/alloc_counter.hpp"

namespace headless_bench {

namespace rt = quorvexia::runtime;
namespace app = quorvexia::app;
using Clock = std::chrono::steady_clock;

// A show that publishes from a fixed set of states: every poll, or 60 of
// every 100 polls (a 60 fps show against rounds every 10 ms).
class BenchShow final : public app::ShowLink {
 public:
  BenchShow(std::vector<rt::PipelineState> states, bool publishing)
      : states_(std::move(states)), publishing_(publishing) {}
  void send(rt::PipelineCommand) override {}
  const rt::PipelineState& poll_state() override {
    if (publishing_) {
      credit_ += 60;
      if (credit_ >= 100) {
        credit_ -= 100;
        current_ = (current_ + 1) % states_.size();
      }
    }
    return states_[current_];
  }
  bool state_received() const override { return true; }
  void acknowledge_recording_events(std::uint64_t) override {}
  void stop() override {}
  rt::ProjectEditsSent project_edits() const override { return rt::ProjectEditsSent(edits_); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> edits_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::vector<rt::PipelineState> states_;
  bool publishing_;
  std::size_t current_ = 0;
  int credit_ = 0;
};

rt::PipelineState show_state(std::uint64_t first_sequence) {
  auto state = rt::PipelineState::make_default();
  state.frame_rate = 60;
  state.project.project_generation = 1;
  state.project.project_path = std::make_shared<const std::optional<std::string>>("/shows/bench.quor");
  std::vector<rt::MidiEvent> events;
  for (std::uint64_t i = 0; i < 256; ++i) {
    events.push_back(rt::MidiEvent{"Controller", rt::MidiEventType::Cc, 0, static_cast<std::uint8_t>(i % 120),
                                   64, first_sequence + i});
  }
  state.midi_recent_events = std::make_shared<const std::vector<rt::MidiEvent>>(std::move(events));
  return state;
}

std::filesystem::path scratch_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvexia-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

app::headless::HeadlessHost bench_host(const std::filesystem::path& dir, bool publishing) {
  auto configs = app::AllConfigs::load_from(dir).configs;
  app::AppPrefs prefs = configs.prefs.value;
  prefs.laser_receiver_idn_unit_id = std::array<std::uint8_t, 16>{1};
  prefs.last_project_path = "/shows/bench.quor";
  auto learn =
      std::make_unique<app::ControlLearnManager>(configs.midi.value.all_mappings(), configs.osc.value);
  app::headless::HeadlessHost host{
      std::make_unique<BenchShow>(std::vector{show_state(1), show_state(257)}, publishing),
      std::move(configs),
      std::make_unique<app::PrefsManager>(prefs),
      std::move(learn),
      app::library::open_library(),
      std::make_unique<app::WebApiHost>(app::web_api::callback_frontend([] {}), dir, prefs.web_api, std::nullopt, false),
      app::ShutdownHandle(),
      std::nullopt,
      std::nullopt,
      std::make_unique<app::ConfigPersistence>(false),
      std::nullopt};
  // Settle: the first observations and the first save are done here.
  for (int i = 0; i < 3; ++i) host.round();
  host.configs.force_save_all();
  return host;
}

void run_rounds(benchmark::State& state, bool publishing) {
  const auto dir = scratch_dir();
  auto host = bench_host(dir, publishing);
  std::size_t allocations = 0;
  std::size_t rounds = 0;
  for (auto _ : state) {
    const std::size_t before = quorvexia::heap::thread_allocations();
    host.round();
    allocations += quorvexia::heap::thread_allocations() - before;
    ++rounds;
  }
  state.counters["allocs/round"] = static_cast<double>(allocations) / static_cast<double>(rounds);
  std::filesystem::remove_all(dir);
}

void BM_HeadlessRoundIdle(benchmark::State& state) { run_rounds(state, false); }
BENCHMARK(BM_HeadlessRoundIdle)->Unit(benchmark::kMicrosecond);

void BM_HeadlessRoundShowAt60Fps(benchmark::State& state) { run_rounds(state, true); }
BENCHMARK(BM_HeadlessRoundShowAt60Fps)->Unit(benchmark::kMicrosecond);

// The program headless in a scratch configuration, its standard error in
// a pipe.
struct Program {
  pid_t pid = -1;
  int err = -1;
  std::filesystem::path root = scratch_dir();
  Program() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDERR_FILENO);
      const int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, STDOUT_FILENO);
      std::vector<std::string> text{QUORVEXIA_EXE, "--headless"};
      std::vector<char*> argv;
      for (auto& a : text) argv.push_back(a.data());
      argv.push_back(nullptr);
      std::string config = "QUORVEXIA_CONFIG_DIR=" + (root / "config").string();
      std::string data = "QUORVEXIA_DATA_DIR=" + (root / "data").string();
      std::string run = "XDG_RUNTIME_DIR=" + (root / "run").string();
      char* envp[] = {config.data(), data.data(), run.data(), nullptr};
      ::execve(argv[0], argv.data(), envp);
      ::_exit(127);
    }
    ::close(fds[1]);
    err = fds[0];
  }
  // Reads standard error until `text` appears; false at its end.
  bool wait_for(const std::string& text) {
    std::string seen;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(err, buffer, sizeof(buffer));
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
      if (seen.find(text) != std::string::npos) return true;
    }
  }
  int stop() {
    ::kill(pid, SIGTERM);
    // Keep the pipe drained so the program never blocks on its log.
    char buffer[4096];
    while (::read(err, buffer, sizeof(buffer)) > 0) {
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(err);
    std::filesystem::remove_all(root);
    return status;
  }
  // User plus system CPU time so far, in clock ticks.
  long cpu_ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
  }
};

void BM_HeadlessLaunchUntilRunningAndStop(benchmark::State& state) {
  double launch_ms = 0, stop_ms = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    Program program;
    if (!program.wait_for("Running headless\n")) state.SkipWithError("no \"Running headless\"");
    const auto running = Clock::now();
    if (program.stop() != 0) state.SkipWithError("the program failed");
    launch_ms += std::chrono::duration<double, std::milli>(running - start).count();
    stop_ms += std::chrono::duration<double, std::milli>(Clock::now() - running).count();
    ++runs;
  }
  state.counters["launch_ms"] = launch_ms / static_cast<double>(runs);
  state.counters["stop_ms"] = stop_ms / static_cast<double>(runs);
}
BENCHMARK(BM_HeadlessLaunchUntilRunningAndStop)->Unit(benchmark::kMillisecond)->Iterations(10);

// A minute of the idle program (show thread at 60 fps, no lasers, rounds
// every 10 ms): its CPU time as a share of one core.
void BM_HeadlessIdleCpuShare(benchmark::State& state) {
  for (auto _ : state) {
    Program program;
    if (!program.wait_for("Running headless\n")) state.SkipWithError("no \"Running headless\"");
    // An idle program logs little: the pipe holds it until the stop.
    const long before = program.cpu_ticks();
    const auto start = Clock::now();
    ::sleep(60);
    const long used = program.cpu_ticks() - before;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_share_percent"] =
        100.0 * static_cast<double>(used) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
    program.stop();
  }
}
BENCHMARK(BM_HeadlessIdleCpuShare)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace headless_bench
