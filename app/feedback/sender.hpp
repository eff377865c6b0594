#pragma once

// The feedback sender: one thread, "feedback-sender", posts finished reports
// to the feedback service and answers with the outcome, so the request never
// runs on the GUI thread. The GUI keeps a FeedbackManager, which lets at most
// one report travel at a time.
//
// The service's address and key are settings, empty unless configured; with
// either missing a report is answered "Feedback service is not configured"
// with no network work. The key is never logged.
//
// Thread ownership: FeedbackManager on the GUI thread (submit, poll, never
// blocking); the worker on its own thread. They share only the channels.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "app/feedback/http_client.hpp"
#include "engine/json/value.hpp"
#include "engine/util/channel.hpp"

namespace quorvexia::app::feedback {

struct FeedbackSettings {
  std::string base_url;  // the service's API base, ending in "/api/v2"
  std::string api_key;
};

// The whole request gives up after this.
inline constexpr std::chrono::seconds kFeedbackTimeout{15};

struct FeedbackCommand {
  engine::json::Value payload;
};

struct Success {};
struct RateLimited {};
struct ValidationError {
  std::string message;
};
struct NetworkError {
  std::string message;
};
using FeedbackResult = std::variant<Success, RateLimited, ValidationError, NetworkError>;

class FeedbackManager {
 public:
  FeedbackManager(engine::Sender<FeedbackCommand> commands, engine::Receiver<FeedbackResult> results)
      : commands_(std::move(commands)), results_(std::move(results)) {}

  // Hands a report to the worker; dropped while another one travels.
  void submit(engine::json::Value payload);
  // The outcome of the travelling report, when it has come.
  std::optional<FeedbackResult> poll();
  bool in_flight() const { return in_flight_; }

 private:
  engine::Sender<FeedbackCommand> commands_;
  engine::Receiver<FeedbackResult> results_;
  bool in_flight_ = false;
};

struct FeedbackWorker {
  // Ends once the manager is gone and the report in hand is answered;
  // declared first so the manager goes first and the join can end.
  std::jthread thread;
  FeedbackManager manager;
};

// Starts the "feedback-sender" thread; fails when the system refuses a
// thread.
std::expected<FeedbackWorker, std::string> spawn_feedback_worker(FeedbackSettings settings,
                                                                 std::shared_ptr<HttpClient> client);

// The outcome of one report; what the worker does for each.
FeedbackResult send_feedback(const FeedbackSettings& settings, HttpClient& client,
                             const engine::json::Value& payload);

}  // namespace quorvexia::app::feedback
