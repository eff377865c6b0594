// Handing requests to the host thread over real sockets with curl as the
// client: a stalled host fills the bounded queues, later requests are
// refused at once and the waiting ones time out, yet still run when the
// host resumes; with a host serving every few milliseconds, the state,
// pairing-code and onboarding routes answer from it. Also the handlers'
// small helpers.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/auth/token.hpp"
#include "app/control_learn/control_learn_manager.hpp"
#include "app/host/web_api_host.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "app/tests/fake_show.hpp"
#include "app/tests/web_api_support.hpp"
#include "app/web_api/bridge.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "temp_dir.hpp"

namespace web_api_dispatch_test {

namespace app = quorvexia::app;
namespace web_api = quorvexia::app::web_api;
namespace runtime = quorvexia::runtime;
namespace json = quorvexia::engine::json;
using web_api::test::curl;
using web_api::test::RawClient;
using web_api::test::raw_request;
using web_api::test::TestServer;
using namespace std::chrono_literals;

// Waits (at most 10 s) until `pred` holds.
template <class Pred>
bool eventually(Pred pred) {
  const auto guard = std::chrono::steady_clock::now() + 10s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    std::this_thread::yield();
  }
  return true;
}

std::string problem(int status, const std::string& type, const std::string& title, const std::string& detail) {
  return R"({"detail":")" + detail + R"(","status":)" + std::to_string(status) + R"(,"title":")" + title +
         R"(","type":"/errors/)" + type + R"("})";
}

std::string timeout_text(const std::string& subject) {
  return subject + " did not settle in time: it was submitted and may still apply; re-read the state before retrying";
}

TEST(WebApiDispatch, AStalledHostRefusesOverflowAtOnceAndTimesTheWaitingOut) {
  TestServer t(web_api::test::open_router());
  t.wait_listening();
  // Nobody serves the queues: 32 control-API and 16 host requests wait.
  std::vector<std::unique_ptr<RawClient>> waiting;
  for (int i = 0; i < 32; ++i) {
    waiting.push_back(std::make_unique<RawClient>(t.port));
    ASSERT_TRUE(waiting.back()->send(raw_request("GET", "/api/v1/state")));
  }
  for (int i = 0; i < 16; ++i) {
    waiting.push_back(std::make_unique<RawClient>(t.port));
    ASSERT_TRUE(waiting.back()->send(raw_request("POST", "/api/v1/app/pairing-code", {"Content-Length: 0"})));
  }
  ASSERT_TRUE(eventually([&] {
    return t.server.bridge_requests().size() == 32 && t.server.host_requests().size() == 16;
  }));

  const auto bridge_full = curl({t.url("/api/v1/state")});
  EXPECT_EQ(bridge_full.status, 503);
  EXPECT_EQ(bridge_full.body, problem(503, "server_busy", "Server busy", "control request queue is full"));
  const auto host_full = curl({"-X", "POST", t.url("/api/v1/app/pairing-code")});
  EXPECT_EQ(host_full.status, 503);
  EXPECT_EQ(host_full.body, problem(503, "server_busy", "Server busy", "host request queue is full"));

  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const std::string reply = waiting[i]->read_reply();
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 504")) << reply;
    EXPECT_NE(reply.find(timeout_text(i < 32 ? "mutation" : "host request")), std::string::npos) << reply;
  }
  // Not before the handlers' wait limit.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 5s);

  // The host resumes: the control-API requests still run (their answers
  // have nobody to go to); the host requests are known to be abandoned.
  const auto state = runtime::PipelineState::make_default();
  const std::array<double, 2> timings{};
  int ran = 0;
  while (auto request = t.server.bridge_requests().try_recv()) {
    auto outcome = std::move(*request->op).run(runtime::ControlContext{state, timings});
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<runtime::outcome::Immediate>(outcome->value));
    EXPECT_TRUE(request->reply.receiver_gone());
    ++ran;
  }
  EXPECT_EQ(ran, 32);
  int abandoned = 0;
  while (auto request = t.server.host_requests().try_recv()) abandoned += request->reply.receiver_gone() ? 1 : 0;
  EXPECT_EQ(abandoned, 16);
}

// A host serving in its own thread every millisecond, as the headless loop
// does, over a show that has applied its start-up project.
struct ServedHost {
  ServedHost() {
    token = *app::auth::generate_token();
    app::AppPrefs record;
    record.web_api.enabled = true;
    record.web_api.port = 0;
    record.web_api.allow_lan = false;
    record.web_api.paired_devices.push_back(app::PairedDevice{"ci", app::auth::hash_hex(token), 1, 1});
    prefs = std::make_unique<app::PrefsManager>(record);
    app::WebApiHostSeams seams;
    seams.admin_base = dir.path();
    host = std::make_unique<app::WebApiHost>(web_api::callback_frontend([] {}), dir.path() / "config",
                                             record.web_api, std::nullopt, false, std::move(seams));
    auto state = runtime::PipelineState::make_default();
    state.project.project_generation = 1;
    state.command_receipts.push(runtime::CommandReceipt{std::nullopt, nullptr, host->startup_token()});
    show.publish(state);
    const auto status = web_api::test::wait_status(
        host->server(), [](const auto& s) { return std::holds_alternative<web_api::Listening>(s); });
    port = std::get<web_api::Listening>(status).address.port;
    pump = std::thread([this] {
      while (!stop) {
        const auto& s = show.poll_state();
        auto actions = host->poll(show, s, *prefs, learn, nullptr);
        std::lock_guard lock(mutex);
        for (auto& a : actions) resets.push_back(std::get<app::ResetOnboardingAction>(a).flags);
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~ServedHost() {
    stop = true;
    pump.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  std::string bearer() const { return "Authorization: Bearer " + token; }
  std::vector<runtime::ResetOnboardingFlags> taken_resets() {
    std::lock_guard lock(mutex);
    return std::exchange(resets, {});
  }

  quorvexia::engine::test::TempDir dir;
  std::string token;
  std::unique_ptr<app::PrefsManager> prefs;
  app::ControlLearnManager learn{{}, runtime::OscConfig{}};
  app::test::FakeShow show;
  std::unique_ptr<app::WebApiHost> host;
  std::uint16_t port = 0;
  std::mutex mutex;
  std::vector<runtime::ResetOnboardingFlags> resets;
  std::atomic<bool> stop{false};
  std::thread pump;
};

TEST(WebApiDispatch, TheStateRouteAnswersFromTheHost) {
  ServedHost h;
  const auto reply = curl({"-H", h.bearer(), h.url("/api/v1/state")});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("content-type"), "application/json");
  const auto value = json::parse(reply.body);
  ASSERT_TRUE(value && value->object()) << reply.body;
  std::vector<std::string> keys;
  for (const auto& m : *value->object()) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"any_armed", "bpm", "clip_count", "fps", "frame_count", "laser_count",
                                            "measured_fps", "selected_clip", "ui_render_panels_us", "ui_update_us"}));
}

TEST(WebApiDispatch, APairingCodeFromTheHostPairsADeviceAtOnce) {
  ServedHost h;
  const auto issued = curl({"-X", "POST", "-H", h.bearer(), h.url("/api/v1/app/pairing-code")});
  ASSERT_EQ(issued.status, 200) << issued.body;
  const auto value = json::parse(issued.body);
  ASSERT_TRUE(value && value->find("code") && value->find("code")->string()) << issued.body;
  const std::string code = *value->find("code")->string();
  EXPECT_EQ(issued.body, R"({"code":")" + code + R"(","expires_in_secs":119})");
  const auto paired = curl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary",
                            R"({"code":")" + code + R"(","name":"phone"})", h.url("/api/v1/pair")});
  ASSERT_EQ(paired.status, 200) << paired.body;
  const std::string token = paired.body.substr(std::string(R"({"token":")").size(), 43);
  EXPECT_EQ(curl({"-H", "Authorization: Bearer " + token, h.url("/api/v1/product")}).status, 200);
  // The host records the device; the code is used up.
  EXPECT_TRUE(eventually([&] { return !h.host->pairing_code(); }));
  const auto again = curl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary",
                           R"({"code":")" + code + R"(","name":"other"})", h.url("/api/v1/pair")});
  EXPECT_EQ(again.status, 401);
}

TEST(WebApiDispatch, OnboardingResetsReachTheWindowActionsAndBadNamesNothing) {
  ServedHost h;
  runtime::ResetOnboardingFlags all;
  for (bool* flag : {&all.welcome, &all.agreement, &all.assign_output_hint, &all.missing_laser_hint,
                     &all.modulation_drag_hint, &all.laser_receiver_hint, &all.node_graph_tour,
                     &all.laser_setup_tour, &all.shape_3d_tour, &all.effects_tour, &all.library_tour,
                     &all.timeline_tour})
    *flag = true;
  runtime::ResetOnboardingFlags two;
  two.welcome = true;
  two.timeline_tour = true;
  struct Case {
    std::string body;
    runtime::ResetOnboardingFlags flags;
  };
  for (const auto& c : {Case{"[]", all}, Case{R"(["welcome","all"])", all},
                        Case{R"(["timeline_tour","welcome","welcome"])", two}}) {
    const auto reply = curl({"-X", "POST", "-H", h.bearer(), "-H", "Content-Type: application/json",
                             "--data-binary", c.body, h.url("/api/v1/app/onboarding/reset")});
    EXPECT_EQ(reply.status, 200) << c.body;
    EXPECT_EQ(reply.body, "{}");
    const auto resets = h.taken_resets();
    ASSERT_EQ(resets.size(), 1u) << c.body;
    EXPECT_EQ(resets[0], c.flags) << c.body;
  }
  const auto bogus = curl({"-X", "POST", "-H", h.bearer(), "-H", "Content-Type: application/json",
                           "--data-binary", R"(["bogus"])", h.url("/api/v1/app/onboarding/reset")});
  EXPECT_EQ(bogus.status, 400);
  EXPECT_NE(bogus.body.find("unknown variant `bogus`"), std::string::npos) << bogus.body;
  // A request after it is answered; nothing was queued for the bad one.
  EXPECT_EQ(curl({"-H", h.bearer(), h.url("/api/v1/state")}).status, 200);
  EXPECT_TRUE(h.taken_resets().empty());
}

// ---- helpers ------------------------------------------------------------------

TEST(WebApiDispatch, CreatedIdsAreNonNegativeIntegersUnderTheirKey) {
  const auto object = [](json::Value id) { return std::optional(json::Value(json::Object{{"id", std::move(id)}})); };
  EXPECT_EQ(web_api::created_id(object(json::Value(std::uint64_t{7})), "id"), 7u);
  const std::string refused =
      R"({"detail":"create mutation settled without a id","status":500,"title":"internal_error","type":"/errors/internal_error"})";
  for (const auto& value : {object(json::Value(-1)), object(json::Value(7.5)), object(json::Value("7")),
                            std::optional(json::Value(json::Object{})), std::optional(json::Value(7)),
                            std::optional<json::Value>()}) {
    const auto id = web_api::created_id(value, "id");
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().status, 500);
    EXPECT_EQ(id.error().body, refused);
  }
}

TEST(WebApiDispatch, OneBasedPositionsStayWithinTheirCount) {
  EXPECT_EQ(web_api::one_based(5, 5), 4u);
  EXPECT_EQ(web_api::one_based(1, 5), 0u);
  for (const auto& [index, count] : {std::pair<std::uint64_t, std::uint64_t>{0, 5}, {1, 0}, {6, 5}}) {
    const auto at = web_api::one_based(index, count);
    ASSERT_FALSE(at);
    EXPECT_EQ(at.error().status, 404);
    EXPECT_NE(at.error().body.find("index " + std::to_string(index) + " out of range 1..=" + std::to_string(count)),
              std::string::npos);
  }
}

TEST(WebApiDispatch, AMutationSettledWithoutAValueAnswersAnEmptyObject) {
  EXPECT_EQ(web_api::json_reply(std::nullopt).body, "{}");
  EXPECT_EQ(web_api::json_reply(std::nullopt).status, 200);
  EXPECT_EQ(web_api::json_reply(json::Value(json::Object{{"a", json::Value(1)}})).body, R"({"a":1})");
}

}  // namespace web_api_dispatch_test
