#include "dac/protocols/avb/backend.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "dac/protocols/avb/error.hpp"
#include "engine/json/error.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::dac::avb {

namespace {

const engine::log::Logger& backend_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::avb::backend");
  return l;
}

using engine::json::quote_debug;

void run_worker(std::shared_ptr<AudioEngine> engine, AvbSelector selector, audio::StreamConfig config,
                std::shared_ptr<RuntimeState> state, engine::Receiver<StopWorker> stop,
                engine::Sender<Result<>> report) {
  backend_logger().debug("AVB: audio worker starting for {} (duplicate_index={})", quote_debug(selector.name),
                         selector.duplicate_index);
  auto stream = engine->open_stream(selector, config, state);
  if (!stream) {
    backend_logger().error("AVB: failed to open audio stream: {}", stream.error().message());
    (void)report.send(fail(stream.error()));
    return;
  }
  backend_logger().debug("AVB: audio stream opened successfully");
  if (!report.send(Result<>{})) {
    // connect gave up and dropped the stop sender too: the wait ends at once.
    backend_logger().debug("AVB: stream opened after connect gave up; shutting down");
  }
  { auto done = std::move(report); }
  for (;;) {
    auto message = stop.receive_for(std::chrono::milliseconds(100));
    if (message || message.error() == engine::RecvError::Disconnected) break;
  }
  backend_logger().debug("AVB: audio worker stopping, clearing queue");
  state->queue.drain();
  state->shutter_open.store(false);
  stream->reset();
  backend_logger().debug("AVB: audio worker stopped");
}

}  // namespace

StreamPoint to_stream_point(const LaserPoint& p) {
  constexpr float kLevel = 1.0f / 65535.0f;
  return {
      std::clamp(p.x, -1.0f, 1.0f), std::clamp(p.y, -1.0f, 1.0f), p.r * kLevel, p.g * kLevel, p.b * kLevel,
      p.intensity * kLevel};
}

AvbBackend::AvbBackend(AvbSelector selector, std::optional<std::uint64_t> expected_same_named,
                       std::shared_ptr<AudioEngine> engine, Duration init_timeout)
    : selector_(std::move(selector)),
      expected_same_named_(expected_same_named),
      engine_(std::move(engine)),
      init_timeout_(init_timeout),
      caps_{4096, 1, 100000, OutputModel::NetworkFifo} {}

AvbBackend::~AvbBackend() {
  stop_sender_.reset();
  if (worker_.joinable()) worker_.detach();
}

bool AvbBackend::is_connected() const {
  return runtime_ && worker_.joinable() && !runtime_->stream_failed.load();
}

Result<> AvbBackend::connect() {
  if (runtime_ && worker_.joinable() && !runtime_->stream_failed.load()) {
    backend_logger().debug("AVB: connect called but already connected");
    return {};
  }
  backend_logger().debug("AVB: connecting to {} (duplicate_index={})", quote_debug(selector_.name),
                         selector_.duplicate_index);
  auto config = engine_->resolve_stream_config(selector_);
  if (!config) return fail(config.error());
  if (expected_same_named_ && config->same_named_count &&
      *expected_same_named_ != *config->same_named_count) {
    backend_logger().error(
        "AVB: device set for {} changed since scan ({} → {} same-named devices); refusing to bind by "
        "positional "
        "index",
        quote_debug(selector_.name), *expected_same_named_, *config->same_named_count);
    return fail(
        device_not_found(fmt::format("{}: same-named device count changed ({} → {}); rescan required",
                                     selector_.name, *expected_same_named_, *config->same_named_count)));
  }
  const audio::StreamConfig stream = config->stream;
  backend_logger().info("AVB: selected {} channels at {}Hz ({})", stream.channels, stream.sample_rate,
                        audio::sample_format_name(stream.sample_format));

  resampler_.reset();
  auto state = std::make_shared<RuntimeState>(stream.sample_rate, shutter_open_);
  auto [stop_tx, stop_rx] = engine::make_channel<StopWorker>();
  auto [report_tx, report_rx] = engine::make_channel<Result<>>();
  std::jthread worker = engine::spawn_named(
      "avb-audio", [engine = engine_, selector = selector_, stream, state, stop_rx = std::move(stop_rx),
                    report_tx = std::move(report_tx)]() mutable {
        run_worker(std::move(engine), std::move(selector), stream, std::move(state), std::move(stop_rx),
                   std::move(report_tx));
      });

  auto report = report_rx.receive_for(init_timeout_);
  if (report && *report) {
    backend_logger().info("AVB: connected to {} (duplicate_index={}) at {}Hz", quote_debug(selector_.name),
                          selector_.duplicate_index, stream.sample_rate);
    pps_warned_ = false;
    estimator_.source = state;
    runtime_ = std::move(state);
    stop_sender_ = std::move(stop_tx);
    if (worker_.joinable()) worker_.detach();  // an old worker ends on its own
    worker_ = std::move(worker);
    return {};
  }
  if (report) {
    backend_logger().error("AVB: audio worker failed to start: {}", report->error().message());
    worker.join();
    return fail(report->error());
  }
  if (report.error() == engine::RecvError::Disconnected) {
    backend_logger().error("AVB: audio worker exited before reporting stream startup");
    worker.join();
    return fail(stream_start_failed());
  }
  backend_logger().error("AVB: audio worker init timed out ({}s)", to_seconds(init_timeout_));
  backend_logger().warn(
      "AVB: detaching audio worker for {}; it will clean itself up if the driver call ever returns",
      quote_debug(selector_.name));
  worker.detach();
  return fail(stream_start_failed());  // the stop sender and report receiver go with this scope
}

Result<> AvbBackend::disconnect() {
  backend_logger().debug("AVB: disconnecting from {} (duplicate_index={})", quote_debug(selector_.name),
                         selector_.duplicate_index);
  if (stop_sender_) {
    (void)stop_sender_->send(StopWorker{});
    stop_sender_.reset();
  }
  if (worker_.joinable()) worker_.join();
  if (runtime_) {
    runtime_->queue.drain();
    runtime_.reset();
  }
  estimator_.source.reset();
  resampler_.reset();
  backend_logger().info("AVB: disconnected from {}", quote_debug(selector_.name));
  return {};
}

Result<> AvbBackend::stop() {
  shutter_open_ = false;
  if (runtime_) {
    runtime_->shutter_open.store(false);
    runtime_->queue.drain();
  }
  resampler_.reset();
  return {};
}

Result<> AvbBackend::set_shutter(bool open) {
  shutter_open_ = open;
  if (runtime_) runtime_->shutter_open.store(open);
  return {};
}

Result<WriteOutcome> AvbBackend::try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) {
  if (!runtime_) return fail(Error::disconnected("Not connected"));
  if (runtime_->stream_failed.load()) return fail(Error::disconnected("AVB output stream failed"));
  if (points.empty()) return WriteOutcome::Written;
  const std::uint32_t rate = runtime_->sample_rate();
  if (pps > rate && !pps_warned_) {
    backend_logger().warn("AVB: requested PPS {} exceeds device sample rate {}Hz — output will be decimated",
                          pps, rate);
    pps_warned_ = true;
  }
  resampler_.set_rates(std::max<std::uint32_t>(pps, 1), rate);
  const std::uint64_t needed = resampler_.samples_needed(points.size());
  const std::size_t held = runtime_->queue.len();
  const std::size_t capacity = runtime_->queue.capacity();
  const std::uint64_t free = held >= capacity ? 0 : capacity - held;
  if (free < needed) return WriteOutcome::WouldBlock;
  converted_.clear();
  for (const LaserPoint& p : points) converted_.push_back(to_stream_point(p));
  RuntimeState& state = *runtime_;
  resampler_.push(std::span<const StreamPoint>(converted_),
                  [&](const StreamPoint& s) { (void)state.queue.push(s); });
  return WriteOutcome::Written;
}

}  // namespace quorvexia::dac::avb
