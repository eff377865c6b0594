// The GUI's worker threads as this build has them: the `thumbnail-worker`,
// `updater` and `feedback-sender` threads start with the window and wait on
// their request channels until the window closes. The thumbnail renderer
// and the online update and feedback services come later; until then the workers answer nothing, except the
// feedback sender, which answers every submission that it cannot send.
//
// Thread ownership: the GUI thread; the workers talk through channels only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "engine/util/channel.hpp"

namespace quorvexia::app {

// A named thread that takes requests until its handle is released.
template <class Request, class Result>
class Worker {
 public:
  Worker(std::string name, std::size_t result_capacity);
  ~Worker() {
    requests_.reset();  // ends the thread's receive; the thread is joined next
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void send(Request request) { (void)requests_->send(std::move(request)); }
  std::optional<Result> try_receive() {
    auto r = results_->try_receive();
    return r ? std::optional<Result>(std::move(*r)) : std::nullopt;
  }
  // The worker's body answers through this.
  template <class F>
  void start(F body);

 private:
  std::string name_;
  std::optional<engine::Sender<Request>> requests_;
  std::optional<engine::Receiver<Request>> request_rx_;
  std::optional<engine::Sender<Result>> result_tx_;
  std::optional<engine::Receiver<Result>> results_;
  std::jthread thread_;
};

struct ThumbnailRequest {
  std::uint64_t clip_id = 0;
};
struct ThumbnailResult {
  std::uint64_t clip_id = 0;
};

class ThumbnailWorker {
 public:
  // Finished thumbnails wait in a queue of at most this many.
  static constexpr std::size_t kResultCapacity = 16;
  ThumbnailWorker();
  void request(ThumbnailRequest r) { worker_.send(r); }
  std::optional<ThumbnailResult> try_receive() { return worker_.try_receive(); }

 private:
  Worker<ThumbnailRequest, ThumbnailResult> worker_;
};

struct UpdaterCheck {};
struct UpdateStatus {};

class UpdaterHandle {
 public:
  UpdaterHandle();
  void check() { worker_.send(UpdaterCheck{}); }

 private:
  Worker<UpdaterCheck, UpdateStatus> worker_;
};

struct FeedbackSubmission {
  std::string message;
  std::string contact;
};
struct FeedbackResult {
  enum class Kind : std::uint8_t { Success, RateLimited, ValidationError, NetworkError };
  Kind kind = Kind::Success;
  std::string message;
};

class FeedbackManager {
 public:
  FeedbackManager();
  // A submission while one is under way is dropped.
  void submit(FeedbackSubmission submission);
  std::optional<FeedbackResult> try_result() { return worker_.try_receive(); }
  bool sending = false;

 private:
  Worker<FeedbackSubmission, FeedbackResult> worker_;
};

}  // namespace quorvexia::app
