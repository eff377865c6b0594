#include "dac/protocols/oscilloscope/backend.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::dac::oscilloscope {

namespace {

const engine::log::Logger& scope_backend_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::oscilloscope::backend");
  return l;
}

constexpr auto kPoll = std::chrono::milliseconds(10);

void run_audio(std::shared_ptr<AudioEngine> engine, const std::string& name, std::uint32_t rate,
               std::shared_ptr<RuntimeState> state, const std::shared_ptr<std::atomic<bool>>& stop) {
  auto stream = engine->open_stream(name, rate, state);
  if (stream) {
    state->running.store(true);
    scope_backend_logger().info("Oscilloscope started for '{}' at {} Hz", name, rate);
    while (!stop->load()) std::this_thread::sleep_for(kPoll);
    stream->reset();
    scope_backend_logger().info("Oscilloscope stopped for '{}'", name);
  } else {
    scope_backend_logger().error("Oscilloscope audio thread error: {}", stream.error().message());
  }
  state->running.store(false);
}

}  // namespace

DacCapabilities scope_caps(std::uint32_t sample_rate) {
  return {queue_frames(sample_rate), 1, 100000, OutputModel::NetworkFifo};
}

OscilloscopeBackend::OscilloscopeBackend(std::string device_name, std::uint32_t sample_rate,
                                         std::shared_ptr<AudioEngine> engine, const Clock& clock)
    : device_name_(std::move(device_name)),
      sample_rate_(sample_rate),
      caps_(scope_caps(sample_rate)),
      engine_(std::move(engine)),
      clock_(&clock) {}

OscilloscopeBackend::~OscilloscopeBackend() {
  // Owners disconnect first; a thread still running is told to stop and
  // left to end on its own rather than waited for here.
  if (audio_ && audio_->thread.joinable()) {
    audio_->stop->store(true);
    audio_->thread.detach();
  }
}

Result<OscilloscopeBackend::AudioThread> OscilloscopeBackend::start_audio_thread(
    std::shared_ptr<RuntimeState> state) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  try {
    std::jthread thread =
        engine::spawn_named(fmt::format("oscilloscope-{}", device_name_),
                            [engine = engine_, name = device_name_, rate = sample_rate_,
                             state = std::move(state), stop] { run_audio(engine, name, rate, state, stop); });
    return AudioThread{std::move(thread), std::move(stop)};
  } catch (const std::system_error& e) {
    return fail(Error::backend(fmt::format("Failed to spawn oscilloscope thread: {}", e.what())));
  }
}

Result<> OscilloscopeBackend::connect() {
  if (runtime_ && runtime_->running.load()) return {};
  auto state = std::make_shared<RuntimeState>(sample_rate_);
  resampler_.reset();
  auto audio = start_audio_thread(state);
  if (!audio) return fail(audio.error());
  const Instant began = clock_->now();
  while (!state->running.load()) {
    if (clock_->now() - began > kConnectTimeout) {
      audio->stop->store(true);
      audio->thread.join();
      return fail(Error::backend("Timeout waiting for oscilloscope connection"));
    }
    clock_->sleep(kPoll);
  }
  estimator_.source = state;
  runtime_ = std::move(state);
  if (audio_ && audio_->thread.joinable()) audio_->thread.detach();  // left from an earlier connect
  audio_ = std::move(*audio);
  scope_backend_logger().info("Connected to oscilloscope '{}' at {} Hz", device_name_, sample_rate_);
  return {};
}

Result<> OscilloscopeBackend::disconnect() {
  if (audio_) {
    audio_->stop->store(true);
    if (audio_->thread.joinable()) audio_->thread.join();
    audio_.reset();
  }
  if (runtime_) {
    runtime_->queue.drain();
    runtime_.reset();
  }
  estimator_.source.reset();
  resampler_.reset();
  return {};
}

Result<> OscilloscopeBackend::stop() {
  if (runtime_) runtime_->muted.store(true);
  resampler_.reset();
  return {};
}

Result<> OscilloscopeBackend::set_shutter(bool open) {
  if (runtime_) runtime_->muted.store(!open);
  return {};
}

Result<WriteOutcome> OscilloscopeBackend::try_write_points(std::uint32_t pps,
                                                           std::span<const LaserPoint> points) {
  if (!runtime_ || !runtime_->running.load()) return fail(Error::disconnected("Not connected"));
  if (points.empty()) return WriteOutcome::Written;
  resampler_.set_rates(std::max<std::uint32_t>(pps, 1), sample_rate_);
  const std::uint64_t needed = resampler_.samples_needed(points.size());
  const std::size_t held = runtime_->queue.len();
  const std::size_t capacity = runtime_->queue.capacity();
  if ((held >= capacity ? 0 : capacity - held) < needed) return WriteOutcome::WouldBlock;
  scratch_.clear();
  for (const LaserPoint& p : points) {
    XyPoint xy{p.x * scale_ + offset_, p.y * scale_ + offset_};
    if (clamp_) xy = {std::clamp(xy.x, -1.0f, 1.0f), std::clamp(xy.y, -1.0f, 1.0f)};
    scratch_.push_back(xy);
  }
  RuntimeState& state = *runtime_;
  resampler_.push(std::span<const XyPoint>(scratch_), [&](const XyPoint& f) { (void)state.queue.push(f); });
  return WriteOutcome::Written;
}

}  // namespace quorvexia::dac::oscilloscope
