// The web API host's round: one poll with full pending lists (16 host
// operations and 64 control-API requests waiting for receipts in a state
// with a long receipt history), and the hash of host-side state it takes
// every round.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/control_learn/control_learn_manager.hpp"
#include "app/host/host_operations.hpp"
#include "app/host/web_api_host.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "app/tests/fake_show.hpp"
#include "app/web_api/requests.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace {

namespace app = quorvexia::app;
namespace web_api = quorvexia::app::web_api;
namespace runtime = quorvexia::runtime;

runtime::PipelineCommand noop() {
  return runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::Noop{}});
}

struct Sending final : app::HostOperations {
  app::HostOutcome control(const web_api::ControlOperation&, app::AppControlContext&) override {
    app::HostCommands out;
    out.commands.push_back(noop());
    out.value = quorvexia::engine::json::Value(true);
    return out;
  }
};

struct CommandOp final : web_api::BridgeOp {
  runtime::MutationResult run(const runtime::ControlContext&) && override {
    std::vector<runtime::PipelineCommand> commands;
    commands.push_back(noop());
    return runtime::MutationOutcome(runtime::outcome::Commands{std::move(commands), runtime::Snapshot()});
  }
};

void BM_WebApiHostPollWithFullPendingLists(benchmark::State& st) {
  const auto dir = std::filesystem::temp_directory_path() / "quorvexia-bench-web-api-host";
  std::filesystem::create_directories(dir);
  app::WebApiHostSeams seams;
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  seams.clock = [&now] { return now; };
  seams.operations = std::make_unique<Sending>();
  seams.admin_base = dir;
  app::WebApiPrefs prefs_record;  // the API off: no listener
  app::WebApiHost host(web_api::callback_frontend([] {}), dir / "config", prefs_record, std::nullopt, false,
                       std::move(seams));
  app::PrefsManager prefs{app::AppPrefs{}};
  app::ControlLearnManager learn{{}, runtime::OscConfig{}};
  app::test::FakeShow show;
  auto state = runtime::PipelineState::make_default();
  state.project.project_generation = 1;
  state.command_receipts.push(runtime::CommandReceipt{std::nullopt, nullptr, host.startup_token()});
  // A long history of other requests' receipts.
  for (int i = 0; i < 1024; ++i) state.command_receipts.push(runtime::CommandReceipt{std::nullopt, nullptr, 0});
  const auto poll = [&] {
    ++state.state_builds;
    show.publish(state);
    return host.poll(show, show.poll_state(), prefs, learn, nullptr);
  };
  std::vector<web_api::OneShotReceiver<web_api::HostReply>> host_replies;
  std::vector<web_api::OneShotReceiver<web_api::BridgeReply>> bridge_replies;
  auto host_queue = host.server().host_sender();
  for (int i = 0; i < 16; ++i) {
    auto [tx, rx] = web_api::one_shot<web_api::HostReply>();
    (void)host_queue.try_send(web_api::HostRequest{web_api::ControlOperation{"send", {}, false}, std::move(tx)});
    host_replies.push_back(std::move(rx));
  }
  auto bridge_queue = host.server().bridge_sender();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 32; ++i) {
      auto [tx, rx] = web_api::one_shot<web_api::BridgeReply>();
      (void)bridge_queue.try_send(web_api::BridgeRequest{std::make_unique<CommandOp>(), std::move(tx)});
      bridge_replies.push_back(std::move(rx));
    }
    poll();
  }
  if (host.host_pending() != 16 || host.bridge_pending() != 64) st.SkipWithError("pending lists not full");
  for (auto _ : st) benchmark::DoNotOptimize(poll());
  st.counters["pending"] = static_cast<double>(host.host_pending() + host.bridge_pending());
}
BENCHMARK(BM_WebApiHostPollWithFullPendingLists);

void BM_WebApiHostFingerprint(benchmark::State& st) {
  app::PrefsManager prefs{app::AppPrefs{}};
  app::ControlLearnManager learn{{}, runtime::OscConfig{}};
  for (auto _ : st) benchmark::DoNotOptimize(app::WebApiHost::host_fingerprint(prefs, learn, nullptr));
}
BENCHMARK(BM_WebApiHostFingerprint);

}  // namespace
