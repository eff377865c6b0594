// The vectorizer worker: traces pictures on its own "vectorizer" thread so
// the show thread never waits. The owner submits pictures and collects the
// newest finished stroke list; every settings change bumps a generation so
// nothing computed with old settings reaches the owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/frame/frame.hpp"
#include "engine/util/channel.hpp"
#include "engine/vectorizer/processor.hpp"

namespace quorvexia::engine::vectorizer {

struct VectorizerJob {
  std::uint64_t generation = 0;
  Picture picture;
};

struct VectorizerResult {
  PathFrame strokes;
  std::uint64_t generation = 0;
};

struct ConfigUpdate {
  struct Params {
    VectorizationParams params;
    std::uint64_t generation = 0;
  };
  struct TargetPoints {
    std::uint64_t generation = 0;
    std::uint64_t target_points = 0;
  };
  struct Generation {
    std::uint64_t generation = 0;
  };
  std::variant<Params, TargetPoints, Generation> value;
};

// What the thread runs per picture; process_frame_to_path_frame by default.
using FrameProcessor =
    std::function<PathFrame(const Picture&, const VectorizationParams&, std::uint64_t, ProcessorState&)>;

// Sends attempted after the first one finds the job slot full.
inline constexpr int kSubmitRetries = 64;

// The warning for a stall drop (`total` counted after this drop).
std::string stall_message(std::uint32_t total, std::uint32_t width, std::uint32_t height,
                          std::uint64_t target_points, std::uint64_t last_frame_us);
// Drops 1, 61, 121, ... are logged: `before` is the count before the drop.
constexpr bool stall_is_logged(std::uint32_t before) { return before % 60 == 0; }

class VectorizerWorker {
 public:
  VectorizerWorker(VectorizationParams params, std::uint64_t target_points);
  VectorizerWorker(VectorizationParams params, std::uint64_t target_points, FrameProcessor processor);
  VectorizerWorker(const VectorizerWorker&) = delete;
  VectorizerWorker& operator=(const VectorizerWorker&) = delete;
  VectorizerWorker(VectorizerWorker&&) noexcept;
  VectorizerWorker& operator=(VectorizerWorker&&) noexcept;
  // Never waits for the thread: it ends once it sees the queues closed.
  ~VectorizerWorker();

  void submit_frame(Picture picture);
  std::optional<PathFrame> try_receive();
  void set_params(const VectorizationParams& params);
  void set_target_points(std::uint64_t n);
  void invalidate();

  std::uint64_t generation() const { return generation_; }
  std::uint32_t stall_drops() const { return stall_drops_; }
  bool running() const { return spawned_.has_value(); }
  bool spawn_failed() const { return spawn_failed_; }

 private:
  struct Spawned {
    Sender<VectorizerJob> jobs;
    Receiver<VectorizerResult> results;
    Sender<ConfigUpdate> config;
  };

  bool start_thread();
  void send_config(ConfigUpdate update);

  std::optional<Spawned> spawned_;
  VectorizationParams params_;
  std::shared_ptr<std::atomic<std::uint64_t>> last_frame_us_;
  std::uint64_t target_points_ = 0;
  std::uint64_t generation_ = 0;
  std::uint32_t stall_drops_ = 0;
  bool spawn_failed_ = false;
  FrameProcessor processor_;
};

}  // namespace quorvexia::engine::vectorizer
