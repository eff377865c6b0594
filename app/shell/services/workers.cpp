#include "app/shell/services/workers.hpp"

#include "engine/util/thread.hpp"

namespace quorvexia::app {

template <class Request, class Result>
Worker<Request, Result>::Worker(std::string name, std::size_t result_capacity) : name_(std::move(name)) {
  auto [req_tx, req_rx] = engine::make_channel<Request>();
  // 0: unbounded.
  auto [res_tx, res_rx] =
      result_capacity ? engine::make_channel<Result>(result_capacity) : engine::make_channel<Result>();
  requests_.emplace(std::move(req_tx));
  request_rx_.emplace(std::move(req_rx));
  result_tx_.emplace(std::move(res_tx));
  results_.emplace(std::move(res_rx));
}

template <class Request, class Result>
template <class F>
void Worker<Request, Result>::start(F body) {
  thread_ = engine::spawn_named(name_, [rx = std::move(*request_rx_), tx = std::move(*result_tx_),
                                        body = std::move(body)]() mutable {
    while (auto request = rx.receive()) {
      if (auto answer = body(std::move(*request))) {
        if (!tx.send(std::move(*answer))) return;
      }
    }
  });
  request_rx_.reset();
  result_tx_.reset();
}

ThumbnailWorker::ThumbnailWorker() : worker_("thumbnail-worker", kResultCapacity) {
  worker_.start([](ThumbnailRequest) { return std::optional<ThumbnailResult>(); });
}

UpdaterHandle::UpdaterHandle() : worker_("updater", 0) {
  worker_.start([](UpdaterCheck) { return std::optional<UpdateStatus>(); });
}

FeedbackManager::FeedbackManager() : worker_("feedback-sender", 0) {
  worker_.start([](FeedbackSubmission) {
    return std::optional<FeedbackResult>(
        FeedbackResult{FeedbackResult::Kind::NetworkError, "this build sends no feedback"});
  });
}

void FeedbackManager::submit(FeedbackSubmission submission) {
  if (sending) return;
  sending = true;
  worker_.send(std::move(submission));
}

}  // namespace quorvexia::app
