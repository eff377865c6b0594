// A fake audio host for the sound-card outputs' tests: scripted devices
// with names, configurations and defaults, and streams whose timer thread
// calls the data callback with one period at a time (when a period is set),
// so queues drain as on a real card. Tests reach every stream built through
// the host, to inspect its configuration or to raise stream errors. Also a
// log capture for the lines these outputs write.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dac/audio/host.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::testing {

struct FakeAudioDevice {
  std::optional<std::string> name;  // none: unreadable
  std::vector<audio::OutputConfigRange> ranges;
  std::optional<audio::DefaultOutputConfig> defaults;
  std::string build_error;  // when set, building a stream fails with it
  std::string play_error;   // when set, playing fails with it
};

struct FakeStream {
  std::string device;
  audio::StreamConfig config;
  audio::StreamCallbacks callbacks;
  std::atomic<bool> playing{false};
  std::atomic<bool> released{false};
  std::atomic<int> buffers{0};
};

struct FakeAudioScript {
  std::mutex mutex;
  std::vector<FakeAudioDevice> devices;
  std::string list_error;         // when set, listing fails with it
  std::size_t period_frames = 0;  // 0: no timer thread
  std::vector<std::shared_ptr<FakeStream>> streams;
  std::atomic<int> lists{0};

  std::shared_ptr<FakeStream> last_stream() {
    std::lock_guard lock(mutex);
    return streams.empty() ? nullptr : streams.back();
  }
  std::size_t stream_count() {
    std::lock_guard lock(mutex);
    return streams.size();
  }
};

class FakeOutputStream final : public audio::OutputStream {
 public:
  FakeOutputStream(std::shared_ptr<FakeStream> stream, std::size_t period, std::string play_error)
      : stream_(std::move(stream)), period_(period), play_error_(std::move(play_error)) {}
  ~FakeOutputStream() override {
    if (timer_.joinable()) {
      timer_.request_stop();
      timer_.join();
    }
    stream_->playing = false;
    stream_->released = true;
  }

  audio::HostResult play() override {
    if (!play_error_.empty()) return std::unexpected(play_error_);
    stream_->playing = true;
    if (period_ > 0) {
      timer_ = std::jthread([s = stream_, period = period_](std::stop_token stop) {
        const std::size_t samples = period * s->config.channels;
        std::vector<float> f32(samples);
        std::vector<std::int16_t> i16(samples);
        std::vector<std::int32_t> i32(samples);
        while (!stop.stop_requested()) {
          switch (s->config.sample_format) {
            case audio::SampleFormat::I16:
              s->callbacks.data(std::span(i16));
              break;
            case audio::SampleFormat::I32:
              s->callbacks.data(std::span(i32));
              break;
            default:
              s->callbacks.data(std::span(f32));
              break;
          }
          ++s->buffers;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    }
    return {};
  }

 private:
  std::shared_ptr<FakeStream> stream_;
  std::size_t period_;
  std::string play_error_;
  std::jthread timer_;
};

class FakeOutputDevice final : public audio::OutputDevice {
 public:
  FakeOutputDevice(std::shared_ptr<FakeAudioScript> script, FakeAudioDevice spec)
      : script_(std::move(script)), spec_(std::move(spec)) {}

  audio::HostValue<std::string> name() const override {
    if (!spec_.name) return std::unexpected(std::string("unreadable"));
    return *spec_.name;
  }
  std::vector<audio::OutputConfigRange> output_config_ranges() override { return spec_.ranges; }
  std::optional<audio::DefaultOutputConfig> default_output_config() override { return spec_.defaults; }
  audio::HostValue<std::unique_ptr<audio::OutputStream>> build_output_stream(
      const audio::StreamConfig& config, audio::StreamCallbacks callbacks) override {
    if (!spec_.build_error.empty()) return std::unexpected(spec_.build_error);
    auto stream = std::make_shared<FakeStream>();
    stream->device = spec_.name.value_or("");
    stream->config = config;
    stream->callbacks = std::move(callbacks);
    std::size_t period = 0;
    {
      std::lock_guard lock(script_->mutex);
      script_->streams.push_back(stream);
      period = script_->period_frames;
    }
    return std::make_unique<FakeOutputStream>(stream, period, spec_.play_error);
  }

 private:
  std::shared_ptr<FakeAudioScript> script_;
  FakeAudioDevice spec_;
};

class FakeAudioHost final : public audio::AudioHost {
 public:
  explicit FakeAudioHost(std::shared_ptr<FakeAudioScript> script) : script_(std::move(script)) {}

  audio::HostValue<std::vector<std::unique_ptr<audio::OutputDevice>>> output_devices() override {
    ++script_->lists;
    std::lock_guard lock(script_->mutex);
    if (!script_->list_error.empty()) return std::unexpected(script_->list_error);
    std::vector<std::unique_ptr<audio::OutputDevice>> out;
    for (const auto& d : script_->devices) {
      if (d.ranges.empty()) continue;  // no output configuration: not an output device
      out.push_back(std::make_unique<FakeOutputDevice>(script_, d));
    }
    return out;
  }

 private:
  std::shared_ptr<FakeAudioScript> script_;
};

// Collects log lines (at every level of the loggers it is given) while it lives.
class LogCapture {
 public:
  explicit LogCapture(std::initializer_list<std::string_view> loggers) : sink_(std::make_shared<Sink>()) {
    for (auto name : loggers) {
      const auto& logger = engine::log::get(name);
      saved_.emplace_back(logger, logger.level());
      logger.set_level(engine::log::Level::Trace);
    }
    engine::log::set_output(sink_);
  }
  ~LogCapture() {
    engine::log::flush();
    engine::log::set_output(nullptr);
    for (auto& [logger, level] : saved_) logger.set_level(level);
  }

  std::vector<std::string> lines() {
    engine::log::flush();
    std::lock_guard lock(sink_->mutex);
    return sink_->lines;
  }
  bool has(std::string_view line) {
    const auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  std::size_t count(std::string_view line) {
    const auto all = lines();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
  }

 private:
  struct Sink final : engine::log::Output {
    void write(engine::log::Level, std::string_view, std::string_view message) override {
      std::lock_guard lock(mutex);
      lines.emplace_back(message);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Sink> sink_;
  std::vector<std::pair<engine::log::Logger, engine::log::Level>> saved_;
};

}  // namespace quorvexia::dac::testing
