// The vectorizer thread and the owner side of its queues.
#include "engine/vectorizer/worker.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::engine::vectorizer {

namespace {

constexpr const char* kWorkerLogTarget = "quorvexia_engine::vectorizer::worker";

std::uint32_t average_us(std::chrono::nanoseconds sum, std::uint32_t frames) {
  const double us = static_cast<double>(sum.count()) / 1000.0 / static_cast<double>(frames);
  return static_cast<std::uint32_t>(std::clamp(us, 0.0, 4294967295.0));
}

struct StageSums {
  std::chrono::nanoseconds gray{0}, tone{0}, denoise{0}, contours{0}, shaping{0}, order{0}, total{0};
  void add(const StageTimings& t) {
    gray += t.gray;
    tone += t.tone;
    denoise += t.denoise;
    contours += t.contours;
    shaping += t.simplify_smooth;
    order += t.order;
    total += t.total;
  }
};

void worker_loop(Receiver<VectorizerJob> jobs, Sender<VectorizerResult> results,
                 Receiver<ConfigUpdate> config, VectorizationParams params, std::uint64_t target_points,
                 std::uint64_t generation, std::shared_ptr<std::atomic<std::uint64_t>> last_frame_us,
                 FrameProcessor processor) {
  const log::Logger& logger = log::get(kWorkerLogTarget);
  ProcessorState state;
  StageSums sums;
  std::uint32_t frames = 0;
  auto window_start = std::chrono::steady_clock::now();
  for (;;) {
    auto job = jobs.receive();
    if (!job) {
      return;
    }
    while (auto update = config.try_receive()) {
      std::visit(
          [&](const auto& u) {
            using U = std::decay_t<decltype(u)>;
            generation = u.generation;
            if constexpr (std::is_same_v<U, ConfigUpdate::Params>) {
              params = u.params;
            } else if constexpr (std::is_same_v<U, ConfigUpdate::TargetPoints>) {
              target_points = u.target_points;
            }
          },
          update->value);
    }
    if (job->generation != generation) {
      continue;
    }
    PathFrame strokes = processor(job->picture, params, target_points, state);
    const auto total_us = std::chrono::duration_cast<std::chrono::microseconds>(state.timings.total).count();
    last_frame_us->store(static_cast<std::uint64_t>(std::max<std::int64_t>(total_us, 0)),
                         std::memory_order_relaxed);
    sums.add(state.timings);
    ++frames;
    if (logger.enabled(log::Level::Debug)) {
      const auto now = std::chrono::steady_clock::now();
      if (now - window_start >= std::chrono::seconds(1) && frames > 0) {
        logger.debug(
            "vectorizer/{}f: total={}µs gray={}µs tone={}µs denoise={}µs contours={}µs simplify+smooth={}µs "
            "order={}µs",
            frames, average_us(sums.total, frames), average_us(sums.gray, frames),
            average_us(sums.tone, frames), average_us(sums.denoise, frames),
            average_us(sums.contours, frames), average_us(sums.shaping, frames),
            average_us(sums.order, frames));
        sums = StageSums{};
        frames = 0;
        window_start = now;
      }
    }
    if (!results.send(VectorizerResult{std::move(strokes), generation})) {
      return;
    }
  }
}

}  // namespace

std::string stall_message(std::uint32_t total, std::uint32_t width, std::uint32_t height,
                          std::uint64_t target_points, std::uint64_t last_frame_us) {
  return fmt::format(
      "vectorizer: worker stalled, dropped frame ({} stall-drops total); input {}x{}, target_points={}, last "
      "frame "
      "processed in {:.1f}ms (set {}={}=debug for per-stage timings)",
      total, width, height, target_points, static_cast<double>(last_frame_us) / 1000.0, log::filter_env_var,
      kWorkerLogTarget);
}

VectorizerWorker::VectorizerWorker(VectorizationParams params, std::uint64_t target_points)
    : VectorizerWorker(params, target_points, FrameProcessor(&process_frame_to_path_frame)) {}

VectorizerWorker::VectorizerWorker(VectorizationParams params, std::uint64_t target_points,
                                   FrameProcessor processor)
    : params_(params),
      last_frame_us_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      target_points_(target_points),
      processor_(std::move(processor)) {}

VectorizerWorker::VectorizerWorker(VectorizerWorker&&) noexcept = default;
VectorizerWorker& VectorizerWorker::operator=(VectorizerWorker&&) noexcept = default;
VectorizerWorker::~VectorizerWorker() = default;

bool VectorizerWorker::start_thread() {
  if (spawn_failed_) {
    return false;
  }
  auto [job_tx, job_rx] = make_channel<VectorizerJob>(1);
  auto [result_tx, result_rx] = make_channel<VectorizerResult>();
  auto [config_tx, config_rx] = make_channel<ConfigUpdate>();
  try {
    std::jthread thread = spawn_named(
        "vectorizer", [jobs = std::move(job_rx), results = std::move(result_tx),
                       config = std::move(config_rx), params = params_, target = target_points_,
                       generation = generation_, last = last_frame_us_, processor = processor_]() mutable {
          worker_loop(std::move(jobs), std::move(results), std::move(config), params, target, generation,
                      std::move(last), std::move(processor));
        });
    thread.detach();
  } catch (const std::system_error& e) {
    spawn_failed_ = true;
    log::get(kWorkerLogTarget)
        .error("vectorizer: failed to spawn worker thread, vectorization disabled: {}", e.what());
    return false;
  }
  spawned_.emplace(Spawned{std::move(job_tx), std::move(result_rx), std::move(config_tx)});
  return true;
}

void VectorizerWorker::submit_frame(Picture picture) {
  if (!spawned_ && !start_thread()) {
    return;
  }
  const std::uint32_t width = picture.width;
  const std::uint32_t height = picture.height;
  auto sent = spawned_->jobs.try_send(VectorizerJob{generation_, std::move(picture)});
  for (int attempt = 0; !sent && sent.error().kind == SendErrorKind::Full && attempt < kSubmitRetries;
       ++attempt) {
    std::this_thread::yield();
    sent = spawned_->jobs.try_send(std::move(sent.error().value));
  }
  if (sent || sent.error().kind == SendErrorKind::Disconnected) {
    return;
  }
  const std::uint32_t before = stall_drops_;
  ++stall_drops_;
  if (stall_is_logged(before)) {
    log::get(kWorkerLogTarget)
        .warn("{}", stall_message(stall_drops_, width, height, target_points_,
                                  last_frame_us_->load(std::memory_order_relaxed)));
  }
}

std::optional<PathFrame> VectorizerWorker::try_receive() {
  if (!spawned_) {
    return std::nullopt;
  }
  std::optional<PathFrame> newest;
  while (auto result = spawned_->results.try_receive()) {
    if (result->generation == generation_) {
      newest = std::move(result->strokes);
    }
  }
  return newest;
}

void VectorizerWorker::send_config(ConfigUpdate update) {
  if (spawned_) {
    (void)spawned_->config.send(std::move(update));
  }
}

void VectorizerWorker::set_params(const VectorizationParams& params) {
  params_ = params;
  ++generation_;
  send_config(ConfigUpdate{ConfigUpdate::Params{params, generation_}});
}

void VectorizerWorker::set_target_points(std::uint64_t n) {
  target_points_ = n;
  ++generation_;
  send_config(ConfigUpdate{ConfigUpdate::TargetPoints{generation_, n}});
}

void VectorizerWorker::invalidate() {
  ++generation_;
  send_config(ConfigUpdate{ConfigUpdate::Generation{generation_}});
}

}  // namespace quorvexia::engine::vectorizer
