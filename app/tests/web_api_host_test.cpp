// The host's round of the web API with a scripted show and an injected
// clock: the start-up gate and its one warning, host operations and
// control-API requests tracked until the show's receipts settle them or
// their time is up, the bounded pending lists, saves through the bridge,
// pairing codes and the events of paired devices and used tokens.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/admin/admin_message.hpp"
#include "app/admin/admin_transport.hpp"
#include "app/control_learn/control_learn_manager.hpp"
#include "app/host/host_operations.hpp"
#include "app/host/web_api_host.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "app/tests/fake_show.hpp"
#include "app/web_api/bridge.hpp"
#include "app/web_api/host_bridge.hpp"
#include "engine/json/writer.hpp"
#include "engine/project/project_error.hpp"
#include "runtime/pipeline/project/save.hpp"
#include "support/control_show.hpp"
#include "support/log_capture.hpp"
#include "temp_dir.hpp"

namespace web_api_host_test {

namespace app = quorvexia::app;
namespace web_api = quorvexia::app::web_api;
namespace runtime = quorvexia::runtime;
namespace json = quorvexia::engine::json;
using runtime::testing::tracked_token;
using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

// ---- helpers -------------------------------------------------------------

// Waits (at most 10 s) until `pred` holds.
template <class Pred>
bool eventually_true(Pred pred) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    std::this_thread::yield();
  }
  return true;
}

runtime::PipelineCommand noop() {
  return runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::Noop{}});
}

// A request whose outcome the test makes; counts its runs.
struct ScriptedOp final : web_api::BridgeOp {
  std::function<runtime::MutationResult()> make;
  std::shared_ptr<int> runs;
  runtime::MutationResult run(const runtime::ControlContext&) && override {
    if (runs) ++*runs;
    return make();
  }
};

web_api::BridgeOperation scripted(std::function<runtime::MutationResult()> make,
                                  std::shared_ptr<int> runs = nullptr) {
  auto op = std::make_unique<ScriptedOp>();
  op->make = std::move(make);
  op->runs = std::move(runs);
  return op;
}

web_api::BridgeOperation commands_op() {
  return scripted([] {
    std::vector<runtime::PipelineCommand> commands;
    commands.push_back(noop());
    return runtime::MutationResult(
        runtime::MutationOutcome(runtime::outcome::Commands{std::move(commands), runtime::Snapshot()}));
  });
}

// What a reply reads as: "pending", "error <code>: <message>", "no body" or
// the JSON text.
template <class T>
std::string text_of(web_api::OneShotReceiver<T>& rx) {
  if (!rx.settled()) return "pending";
  auto answer = rx.take();
  if (!answer) return "dropped";
  if (!*answer) return "error " + std::string(runtime::wire_name(answer->error().code)) + ": " + answer->error().message;
  if constexpr (std::is_same_v<T, web_api::BridgeReply>) {
    return **answer ? json::to_text(***answer) : "no body";
  } else {
    return json::to_text(**answer);
  }
}

// Host operations for the tests: "send" sends one command and answers
// {"sent":true} once it settled; "send-with-step" does the same with the
// settle step "step"; "step" fails; a query answers at once.
struct TestOperations final : app::HostOperations {
  app::HostOutcome control(const web_api::ControlOperation& op, app::AppControlContext&) override {
    if (op.name == "step") return runtime::ControlError{runtime::ErrorCode::BadRequest, "the step failed"};
    if (op.name == "query") return json::Value(runtime::sorted_object({{"query", json::Value(true)}}));
    app::HostCommands out;
    out.commands.push_back(noop());
    out.value = runtime::sorted_object({{"sent", json::Value(true)}});
    return out;
  }
  std::optional<web_api::ControlOperation> settle_step(const web_api::ControlOperation& op) const override {
    if (op.name == "send-with-step") return web_api::ControlOperation{"step", {}, false};
    return std::nullopt;
  }
};

struct Rig {
  explicit Rig(bool enabled = true, std::unique_ptr<runtime::ProjectSaveStarter> saves = nullptr) {
    app::WebApiHostSeams seams;
    seams.clock = [this] { return now; };
    seams.unix_seconds = [this] { return unix_now; };
    seams.operations = std::make_unique<TestOperations>();
    seams.saves = std::move(saves);
    seams.admin_base = dir.path() / "admin";
    std::filesystem::create_directories(dir.path() / "admin");
    std::filesystem::permissions(dir.path() / "admin", std::filesystem::perms::owner_all);
    app::WebApiPrefs prefs;
    prefs.enabled = enabled;
    prefs.port = 0;
    prefs.allow_lan = false;
    host = std::make_unique<app::WebApiHost>(web_api::callback_frontend([w = wakes] { ++*w; }),
                                             dir.path() / "config", prefs, std::nullopt, false, std::move(seams));
  }

  // A state of an applied project with the start-up barrier answered.
  runtime::PipelineState ready_state() {
    state.project.project_generation = 1;
    if (!state.command_receipts.find(host->startup_token()))
      state.command_receipts.push(runtime::CommandReceipt{std::nullopt, nullptr, host->startup_token()});
    return state;
  }
  // Answers every tracked command sent so far.
  void acknowledge_all() {
    for (const auto& c : show.sent) {
      const auto token = tracked_token(c);
      if (token != 0 && !state.command_receipts.find(token))
        state.command_receipts.push(runtime::CommandReceipt{std::nullopt, nullptr, token});
    }
  }
  std::vector<app::BridgeUiAction> poll() { return poll(ready_state()); }
  std::vector<app::BridgeUiAction> poll(runtime::PipelineState s) {
    ++s.state_builds;
    state.state_builds = s.state_builds;
    show.publish(std::move(s));
    const auto& published = show.poll_state();
    return host->poll(show, published, prefs, learn, nullptr);
  }
  std::vector<app::BridgeUiAction> poll_without_state() {
    return host->poll(show, show.poll_state(), prefs, learn, nullptr);
  }

  web_api::OneShotReceiver<web_api::HostReply> host_request(web_api::HostOperation op) {
    auto [tx, rx] = web_api::one_shot<web_api::HostReply>();
    auto queue = host->server().host_sender();
    EXPECT_FALSE(queue.try_send(web_api::HostRequest{std::move(op), std::move(tx)}));
    return std::move(rx);
  }
  web_api::OneShotReceiver<web_api::BridgeReply> bridge_request(web_api::BridgeOperation op) {
    auto [tx, rx] = web_api::one_shot<web_api::BridgeReply>();
    auto queue = host->server().bridge_sender();
    EXPECT_FALSE(queue.try_send(web_api::BridgeRequest{std::move(op), std::move(tx)}));
    return std::move(rx);
  }

  quorvexia::engine::test::TempDir dir;
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  Time now = Time{} + 1h;
  std::uint64_t unix_now = 1'000;
  app::test::FakeShow show;
  runtime::PipelineState state = runtime::PipelineState::make_default();
  app::PrefsManager prefs{app::AppPrefs{}};
  app::ControlLearnManager learn{{}, runtime::OscConfig{}};
  std::unique_ptr<app::WebApiHost> host;
};

// ---- start-up gate -----------------------------------------------------------

TEST(WebApiHost, TheGateOpensOnlyOnASuccessfulBarrierReceiptOfAnAppliedProject) {
  enum class Barrier { None, Applied, Refused };
  struct Case {
    const char* name;
    std::uint64_t generation;
    Barrier barrier;
    bool ready;
  };
  for (const Case c : {Case{"no barrier yet", 1, Barrier::None, false},
                       Case{"no project applied", 0, Barrier::Applied, false},
                       Case{"barrier refused", 1, Barrier::Refused, false},
                       Case{"barrier applied", 1, Barrier::Applied, true}}) {
    Rig rig;
    auto code = rig.host_request(web_api::PairingCodeOperation{});
    auto s = runtime::PipelineState::make_default();
    s.project.project_generation = c.generation;
    // Other receipts after the barrier's: every receipt is searched.
    if (c.barrier != Barrier::None) {
      std::optional<runtime::ControlError> error;
      if (c.barrier == Barrier::Refused) error = runtime::ControlError{runtime::ErrorCode::BadRequest, "no"};
      s.command_receipts.push(runtime::CommandReceipt{error, nullptr, rig.host->startup_token()});
    }
    s.command_receipts.push(runtime::CommandReceipt{std::nullopt, nullptr, 0});
    rig.poll(s);
    EXPECT_EQ(rig.host->server().readiness().ready, c.ready) << c.name;
    EXPECT_EQ(code.settled(), c.ready) << c.name;
  }
}

TEST(WebApiHost, AShowThatSendsNoStateIsWarnedAboutOnceAndServesNothing) {
  runtime::testing::LogCapture log;
  Rig rig;
  auto code = rig.host_request(web_api::PairingCodeOperation{});
  const auto warnings = [&] {
    int n = 0;
    for (const auto& line : log.lines()) {
      if (line.message.starts_with("Not ready")) {
        EXPECT_EQ(line.message,
                  "Not ready 10s after start: no pipeline state yet; the pipeline thread is blocked or still starting");
        EXPECT_EQ(line.logger, "quorvexia::host::startup");
        ++n;
      }
    }
    return n;
  };
  rig.now += 10s - 1ns;
  rig.poll_without_state();
  EXPECT_EQ(warnings(), 0);
  for (const std::chrono::nanoseconds t : {1ns, 1000000000ns, 1000000000ns}) {
    rig.now += t;
    rig.poll_without_state();
  }
  EXPECT_EQ(warnings(), 1);
  EXPECT_FALSE(code.settled());
  EXPECT_FALSE(rig.host->server().readiness().ready);
}

TEST(WebApiHost, WithTheApiOffQueuedRequestsAreServedButNothingIsPublished) {
  Rig rig(false);
  auto code = rig.host_request(web_api::PairingCodeOperation{});
  auto immediate = rig.bridge_request(scripted(
      [] { return runtime::MutationResult(runtime::MutationOutcome(runtime::outcome::Immediate{json::Value(7)})); }));
  rig.poll();
  EXPECT_NE(text_of(code).find(R"("expires_in_secs":)"), std::string::npos);
  EXPECT_EQ(text_of(immediate), "7");
  EXPECT_FALSE(rig.host->server().readiness().ready);
  EXPECT_EQ(rig.host->server().published()->state_builds, 0u);
  Rig on(true);
  on.poll();
  EXPECT_EQ(on.host->server().published()->state_builds, 1u);
}

// ---- host operations -----------------------------------------------------------

TEST(WebApiHost, AHostMutationSettlesWithinFiveSecondsAndNoLater) {
  struct Case {
    std::chrono::nanoseconds receipt_after;
    std::string answer;
  };
  const std::string late =
      "error settlement_timeout: host mutation did not settle in time: it was submitted and may still apply; "
      "re-read the state before retrying";
  for (const auto& c : {Case{5s, R"({"sent":true})"}, Case{5s + 1ns, late}}) {
    Rig rig;
    auto reply = rig.host_request(web_api::ControlOperation{"send", {}, false});
    rig.poll();
    EXPECT_EQ(rig.host->host_pending(), 1u);
    rig.now += c.receipt_after;
    rig.acknowledge_all();
    rig.poll();
    EXPECT_EQ(text_of(reply), c.answer);
    EXPECT_EQ(rig.host->host_pending(), 0u);
  }
}

TEST(WebApiHost, SixteenPendingHostMutationsRefuseEvenAQuery) {
  Rig rig;
  std::vector<web_api::OneShotReceiver<web_api::HostReply>> sent;
  for (int i = 0; i < 16; ++i) sent.push_back(rig.host_request(web_api::ControlOperation{"send", {}, false}));
  rig.poll();
  EXPECT_EQ(rig.host->host_pending(), 16u);
  EXPECT_EQ(rig.show.sent.size(), 16u);
  auto query = rig.host_request(web_api::ControlOperation{"query", {}, true});
  rig.poll();
  EXPECT_EQ(text_of(query), "error server_busy: host settlement queue is full");
  rig.acknowledge_all();
  rig.poll();
  for (auto& s : sent) EXPECT_EQ(text_of(s), R"({"sent":true})");
}

TEST(WebApiHost, AFailingSettleStepTurnsSuccessIntoItsError) {
  Rig rig;
  auto reply = rig.host_request(web_api::ControlOperation{"send-with-step", {}, false});
  rig.poll();
  rig.acknowledge_all();
  const auto changes = rig.host->server().host_changes();
  rig.poll();
  EXPECT_EQ(text_of(reply), "error bad_request: the step failed");
  EXPECT_EQ(rig.host->server().host_changes(), changes);
}

TEST(WebApiHost, AHostRequestWhoseHandlerGaveUpIsNotRun) {
  Rig rig;
  {
    auto abandoned = rig.host_request(web_api::ControlOperation{"send", {}, false});
  }
  rig.poll();
  EXPECT_TRUE(rig.show.sent.empty());
  EXPECT_EQ(rig.host->host_pending(), 0u);
}

// ---- control-API requests ----------------------------------------------------------

TEST(WebApiHost, OutcomesAreAnsweredByTheirKind) {
  Rig rig;
  auto immediate = rig.bridge_request(scripted(
      [] { return runtime::MutationResult(runtime::MutationOutcome(runtime::outcome::Immediate{json::Value("x")})); }));
  auto refused = rig.bridge_request(scripted([] {
    return runtime::MutationResult(std::unexpected(runtime::ControlError{runtime::ErrorCode::ClipNotFound, "clip 4 not found"}));
  }));
  auto unsupported = rig.bridge_request(
      scripted([] { return runtime::MutationResult(runtime::MutationOutcome(runtime::outcome::Unsupported{})); }));
  runtime::ResetOnboardingFlags flags;
  flags.library_tour = true;
  auto reset = rig.bridge_request(scripted([flags] {
    return runtime::MutationResult(runtime::MutationOutcome(runtime::outcome::ResetOnboarding{flags}));
  }));
  const auto actions = rig.poll();
  EXPECT_EQ(text_of(immediate), R"("x")");
  EXPECT_EQ(text_of(refused), "error clip_not_found: clip 4 not found");
  EXPECT_EQ(text_of(unsupported), "error bad_request: not supported on this transport");
  EXPECT_EQ(text_of(reset), "no body");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(std::get<app::ResetOnboardingAction>(actions[0]).flags, flags);
}

TEST(WebApiHost, ReceiptsInTheAdmittingPollsStateAnswerOnlyInALaterPoll) {
  web_api::Bridge bridge;
  std::vector<runtime::PipelineCommand> sent;
  const web_api::CommandSink sink = [&](runtime::PipelineCommand c) { sent.push_back(std::move(c)); };
  auto [tx, rx] = web_api::one_shot<web_api::BridgeReply>();
  auto state = runtime::PipelineState::make_default();
  const Time now = Time{} + 1h;
  bridge.begin_poll();
  bridge.run(web_api::BridgeRequest{commands_op(), std::move(tx)}, state, sink, now);
  ASSERT_EQ(sent.size(), 1u);
  state.command_receipts.push(runtime::CommandReceipt{std::nullopt, nullptr, tracked_token(sent[0])});
  bridge.poll_pending(now, state, sink);
  EXPECT_EQ(text_of(rx), "pending");
  bridge.begin_poll();
  bridge.poll_pending(now, state, sink);
  EXPECT_EQ(text_of(rx), "no body");
}

TEST(WebApiHost, TheSixtyFifthMutationIsRefusedUnsentWhileImmediateRepliesAreServed) {
  Rig rig;
  std::vector<web_api::OneShotReceiver<web_api::BridgeReply>> admitted;
  // The queue holds 32 at a time: two rounds fill the 64.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 32; ++i) admitted.push_back(rig.bridge_request(commands_op()));
    rig.poll();
  }
  EXPECT_EQ(rig.host->bridge_pending(), 64u);
  EXPECT_EQ(rig.show.sent.size(), 64u);
  auto refused = rig.bridge_request(commands_op());
  auto immediate = rig.bridge_request(scripted(
      [] { return runtime::MutationResult(runtime::MutationOutcome(runtime::outcome::Immediate{json::Value(1)})); }));
  rig.poll();
  EXPECT_EQ(text_of(refused), "error server_busy: too many pending mutations");
  EXPECT_EQ(text_of(immediate), "1");
  EXPECT_EQ(rig.show.sent.size(), 64u);
  rig.acknowledge_all();
  rig.poll();
  for (auto& a : admitted) EXPECT_EQ(text_of(a), "no body");
}

TEST(WebApiHost, APendingMutationTimesOutPastFiveSecondsEvenWhenItsReceiptArrivesThen) {
  const std::string late =
      "error settlement_timeout: mutation did not settle in time: it was submitted and may still apply; re-read "
      "the state before retrying";
  struct Case {
    std::chrono::nanoseconds after;
    std::string answer;
  };
  for (const auto& c : {Case{5s, "no body"}, Case{5s + 1ns, late}}) {
    Rig rig;
    auto reply = rig.bridge_request(commands_op());
    rig.poll();
    rig.now += c.after;
    rig.acknowledge_all();
    rig.poll();
    EXPECT_EQ(text_of(reply), c.answer);
  }
}

// ---- saves -------------------------------------------------------------------------

// A project writer that holds each write until released.
struct GatedWriter {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  int writes = 0;
  std::vector<std::filesystem::path> paths;

  runtime::ProjectWriter writer() {
    return [this](const std::filesystem::path& path, const quorvexia::engine::project::ProjectFile&)
               -> std::expected<void, quorvexia::engine::project::ProjectError> {
      std::unique_lock lock(mutex);
      ++writes;
      paths.push_back(path);
      cv.notify_all();
      cv.wait(lock, [&] { return open; });
      return {};
    };
  }
  void wait_writes(int n) {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, 10s, [&] { return writes >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

web_api::BridgeOperation save_op(std::string path) {
  return scripted([path] {
    return runtime::MutationResult(runtime::MutationOutcome(runtime::outcome::SaveProject{path}));
  });
}

TEST(WebApiHost, SavesThroughTheBridgeWriteOneAtATimeAndRecordTheSavedPath) {
  auto gate = std::make_shared<GatedWriter>();
  Rig rig(true, std::make_unique<runtime::ProjectSaveStarter>(gate->writer()));
  const auto first_path = (rig.dir.path() / "a.quor").string();
  auto first = rig.bridge_request(save_op(first_path));
  auto second = rig.bridge_request(save_op((rig.dir.path() / "b.quor").string()));
  rig.poll();  // admitted
  rig.poll();  // the first starts writing; the second finds it writing
  gate->wait_writes(1);
  EXPECT_EQ(text_of(second), "error server_busy: a project save is already writing");
  gate->release();
  // The written path is recorded with the show thread before the answer.
  const auto guard = std::chrono::steady_clock::now() + 10s;
  while (rig.show.sent.empty() && std::chrono::steady_clock::now() < guard) rig.poll();
  ASSERT_EQ(rig.show.sent.size(), 1u);
  EXPECT_EQ(text_of(first), "pending");
  rig.acknowledge_all();
  rig.poll();
  EXPECT_EQ(text_of(first), R"({"path":")" + first_path + R"("})");
}

TEST(WebApiHost, ASaveWaitsForEarlierEditsAndFailsWhenTheProjectIsReplaced) {
  auto gate = std::make_shared<GatedWriter>();
  gate->release();
  Rig rig(true, std::make_unique<runtime::ProjectSaveStarter>(gate->writer()));
  rig.show.edits_sent->store(3);
  auto reply = rig.bridge_request(save_op((rig.dir.path() / "a.quor").string()));
  rig.poll();
  rig.state.project.project_edits_applied = 2;
  rig.poll();
  EXPECT_EQ(text_of(reply), "pending");
  EXPECT_EQ(gate->writes, 0);
  rig.state.project.project_generation = 2;
  rig.poll(rig.state);
  EXPECT_EQ(text_of(reply), "error project_save_failed: failed to save project: project replaced while save was pending");
  EXPECT_EQ(gate->writes, 0);
}

TEST(WebApiHost, ASaveToAnythingButAbsentOrRegularQuorFilesIsRefusedUnwritten) {
  auto gate = std::make_shared<GatedWriter>();
  gate->release();
  Rig rig(true, std::make_unique<runtime::ProjectSaveStarter>(gate->writer()));
  const auto fifo = rig.dir.path() / "pipe.quor";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = rig.dir.path() / "x.quor";
  std::filesystem::create_directory(folder);
  const std::string refused =
      "error bad_request: project file must be a .quor path that is absent or a regular file";
  for (const auto& path : {fifo, folder, rig.dir.path() / "show.json"}) {
    auto reply = rig.bridge_request(save_op(path.string()));
    rig.poll();
    rig.poll();
    EXPECT_EQ(text_of(reply), refused) << path;
  }
  EXPECT_EQ(gate->writes, 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(std::filesystem::exists(rig.dir.path() / "show.json"));
}

// ---- pairing and events -------------------------------------------------------------

const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');

TEST(WebApiHost, APairingCodeIsPublishedAndWithdrawnWhenItExpires) {
  Rig rig;
  auto code = rig.host_request(web_api::PairingCodeOperation{});
  rig.poll();
  const std::string text = text_of(code);
  ASSERT_EQ(text.size(), std::string(R"({"code":"000000","expires_in_secs":120})").size()) << text;
  const auto published = rig.host->server().auth_state();
  ASSERT_TRUE(published->pairing_code);
  EXPECT_NE(text.find(published->pairing_code->digits), std::string::npos);
  rig.now += 120s - 1ns;
  rig.poll();
  EXPECT_TRUE(rig.host->server().auth_state()->pairing_code);
  rig.now += 1ns;
  rig.poll();
  EXPECT_FALSE(rig.host->server().auth_state()->pairing_code);
  EXPECT_FALSE(rig.host->pairing_code());
}

TEST(WebApiHost, TwoPairingsInOneRoundAddBothDevicesAndEndTheCodeOnce) {
  Rig rig;
  rig.host->set_pairing_code(web_api::PairingCode{"123456", rig.now + 120s}, {});
  auto events = rig.host->server().event_sender();
  EXPECT_FALSE(events.try_send(web_api::DevicePaired{"phone", kDigestA}));
  EXPECT_FALSE(events.try_send(web_api::DevicePaired{"tablet", kDigestB}));
  EXPECT_TRUE(rig.host->apply_events(rig.prefs));
  const auto& devices = rig.prefs.prefs().web_api.paired_devices;
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0], (app::PairedDevice{"phone", kDigestA, 1'000, 1'000}));
  EXPECT_EQ(devices[1].name, "tablet");
  EXPECT_FALSE(rig.host->pairing_code());
  // In the round, the push follows: both tokens, no code.
  EXPECT_FALSE(events.try_send(web_api::DevicePaired{"laptop", std::string(64, 'c')}));
  rig.poll();
  const auto published = rig.host->server().auth_state();
  EXPECT_EQ(published->device_tokens.size(), 3u);
  EXPECT_FALSE(published->pairing_code);
}

TEST(WebApiHost, ATokenSeenInTheSameSecondChangesNothing) {
  Rig rig;
  rig.prefs.add_paired_device(app::PairedDevice{"phone", kDigestA, 900, 1'000});
  auto events = rig.host->server().event_sender();
  const auto revision = rig.prefs.revision();
  EXPECT_FALSE(events.try_send(web_api::TokenSeen{kDigestA}));
  EXPECT_FALSE(events.try_send(web_api::TokenSeen{kDigestB}));  // no such device
  EXPECT_FALSE(rig.host->apply_events(rig.prefs));
  EXPECT_EQ(rig.prefs.revision(), revision);
  rig.unix_now = 1'001;
  EXPECT_FALSE(events.try_send(web_api::TokenSeen{kDigestA}));
  rig.host->apply_events(rig.prefs);
  EXPECT_EQ(rig.prefs.revision(), revision + 1);
  EXPECT_EQ(rig.prefs.prefs().web_api.paired_devices[0].last_seen_unix, 1'001u);
}

// ---- admin socket --------------------------------------------------------------

// Sends one token request whose deadline is `deadline_ms` (Unix
// milliseconds) and waits until the instance closes the connection.
void expiring_request(const std::filesystem::path& socket, std::uint64_t deadline_ms) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string body = app::admin::encode_message(app::admin::Message{"late", deadline_ms});
  const auto length = app::admin::encode_length(static_cast<std::uint32_t>(body.size()));
  ASSERT_EQ(::write(fd, length.data(), length.size()), 4);
  ASSERT_EQ(::write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
  char buffer[256];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
  ::close(fd);
}

std::uint64_t unix_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

TEST(WebApiHost, AnExpiredAdminRequestIsDroppedAndTheLiveOneBehindItServedInTheSameRound) {
  Rig rig;
  ASSERT_TRUE(rig.host->has_admin());
  const auto config = rig.dir.path() / "config";
  std::filesystem::create_directories(config);
  auto file = quorvexia::engine::config_file::ConfigFile<app::AppPrefs>{};
  file.path = config / "prefs.json";
  const auto base = rig.dir.path() / "admin";
  const auto socket = app::admin::endpoint(config, base);
  ASSERT_TRUE(socket);

  const auto expiring = unix_ms() + 300;
  std::thread late([&] { expiring_request(*socket, expiring); });
  ASSERT_TRUE(eventually_true([&] { return *rig.wakes >= 1; }));
  // The admin thread waits for the first answer past its deadline, then
  // queues the second request behind it.
  std::optional<app::admin::Answer> live_answer;
  std::thread live([&] {
    auto a = app::admin::request_token(config, "live", base);
    if (a) live_answer = *a;
  });
  ASSERT_TRUE(eventually_true([&] { return *rig.wakes >= 2; }));
  rig.host->poll_admin(rig.prefs, file);
  live.join();
  late.join();
  ASSERT_TRUE(live_answer && *live_answer) << (live_answer ? live_answer->error() : "no answer");
  EXPECT_EQ((*live_answer)->size(), 43u);
  const auto& devices = rig.prefs.prefs().web_api.paired_devices;
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "live");
  EXPECT_EQ(devices[0].token_sha256_hex.size(), 64u);
  std::ifstream in(file.path);
  const std::string on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(on_disk.find(devices[0].token_sha256_hex), std::string::npos);
  // The token is accepted from now on.
  EXPECT_EQ(rig.host->server().auth_state()->device_tokens.size(), 1u);
}

TEST(WebApiHost, AnUnsavableTokenLeavesTheDevicesAsTheyWereAndTheFileDirty) {
  Rig rig;
  const auto config = rig.dir.path() / "config";
  std::filesystem::create_directories(config);
  auto file = quorvexia::engine::config_file::ConfigFile<app::AppPrefs>{};
  file.path = config / "prefs.json";
  std::ofstream(file.path) << "{}";
  ::chmod(file.path.c_str(), 0400);
  std::optional<app::admin::Answer> answer;
  std::thread client([&] {
    auto a = app::admin::request_token(config, "ci", rig.dir.path() / "admin");
    if (a) answer = *a;
  });
  ASSERT_TRUE(eventually_true([&] { return *rig.wakes >= 1; }));
  rig.host->poll_admin(rig.prefs, file);
  client.join();
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  EXPECT_TRUE(answer->error().starts_with("could not save token: ")) << answer->error();
  EXPECT_TRUE(rig.prefs.prefs().web_api.paired_devices.empty());
  EXPECT_TRUE(file.value.web_api.paired_devices.empty());
  EXPECT_TRUE(file.dirty);
  EXPECT_TRUE(rig.host->server().auth_state()->device_tokens.empty());
}

}  // namespace web_api_host_test
