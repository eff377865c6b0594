// Posting feedback reports and reading the service's answer.

#include "app/feedback/sender.hpp"

#include <system_error>

#include "engine/json/writer.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::app::feedback {

namespace {

const engine::log::Logger& worker_logger() {
  static const auto& l = engine::log::get("quorvexia::feedback");
  return l;
}

const engine::log::Logger& manager_logger() {
  static const auto& l = engine::log::get("quorvexia::feedback_manager");
  return l;
}

std::string trim_trailing_slash(std::string url) {
  while (url.ends_with('/')) url.pop_back();
  return url;
}

}  // namespace

FeedbackResult send_feedback(const FeedbackSettings& settings, HttpClient& client,
                             const engine::json::Value& payload) {
  const auto& log = worker_logger();
  if (settings.base_url.empty() || settings.api_key.empty()) {
    log.error("Feedback error: feedback service is not configured");
    return NetworkError{"Feedback service is not configured"};
  }
  HttpRequest request;
  request.url = trim_trailing_slash(settings.base_url) + "/feedback";
  request.headers.emplace_back("X-API-Key", settings.api_key);
  request.content_type = "application/json; charset=utf-8";
  request.body = engine::json::to_text(payload, engine::json::Style::Pretty);
  auto response = client.post(request);
  if (!response) {
    if (response.error().kind == HttpFailure::Kind::Io) {
      log.error("Feedback IO error: {}", response.error().text);
      return NetworkError{"No network connection"};
    }
    log.error("Feedback error: {}", response.error().text);
    return NetworkError{response.error().text};
  }
  const unsigned status = response->status;
  if (status == 200 || status == 201) return Success{};
  const std::string& body = response->body;
  if (status == 429) {
    log.warn("Feedback rate limited");
    return RateLimited{};
  }
  if (status >= 400 && status <= 499) {
    log.warn("Feedback error {}: {}", status, body);
    return ValidationError{fmt::format("Server rejected the request ({}): {}", status, body)};
  }
  log.error("Feedback server error {}: {}", status, body);
  return NetworkError{"Server is temporarily unavailable"};
}

void FeedbackManager::submit(engine::json::Value payload) {
  if (in_flight_) return;
  in_flight_ = true;
  if (!commands_.send(FeedbackCommand{std::move(payload)})) {
    manager_logger().error("Feedback worker disconnected");
    in_flight_ = false;
  }
}

std::optional<FeedbackResult> FeedbackManager::poll() {
  auto result = results_.try_receive();
  if (!result) return std::nullopt;
  in_flight_ = false;
  return std::move(*result);
}

// GCC 12 takes the string of a refused result, handed back inside the send's
// error, for possibly uninitialised; it is not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::expected<FeedbackWorker, std::string> spawn_feedback_worker(FeedbackSettings settings,
                                                                 std::shared_ptr<HttpClient> client) {
  auto [command_tx, command_rx] = engine::make_channel<FeedbackCommand>();
  auto [result_tx, result_rx] = engine::make_channel<FeedbackResult>();
  std::jthread thread;
  try {
    thread = engine::spawn_named(
        "feedback-sender", [settings = std::move(settings), client = std::move(client), commands = std::move(command_rx),
                            results = std::move(result_tx)]() mutable {
          while (true) {
            auto command = commands.receive();
            if (!command) break;
            if (!results.send(send_feedback(settings, *client, command->payload))) break;
          }
          worker_logger().debug("Feedback sender worker stopped");
        });
  } catch (const std::system_error&) {
    return std::unexpected(std::string("Failed to spawn feedback sender thread"));
  }
  return FeedbackWorker{std::move(thread), FeedbackManager(std::move(command_tx), std::move(result_rx))};
}
#pragma GCC diagnostic pop

}  // namespace quorvexia::app::feedback
