// Scripted fake drivers for tests: a FIFO driver and a frame-swap driver
// that record every call in a shared, thread-safe log and answer writes,
// connects and buffer resets from scripts. The log outlives the driver, so a
// test can inspect what a session did after it took the driver.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dac/backend/backend.hpp"
#include "dac/backend/backend_kind.hpp"

namespace quorvexia::dac::testing {

struct Write {
  std::uint32_t pps = 0;
  std::vector<LaserPoint> points;
  Instant at;
  bool shutter_open = false;  // the shutter's state when the points arrived
};

struct DriverLog {
  mutable std::mutex mutex;
  std::condition_variable changed;

  // What happened.
  std::vector<bool> shutter_calls;
  std::vector<Write> writes;
  int connects = 0;
  int disconnects = 0;
  int stops = 0;
  int buffer_resets = 0;
  bool connected = false;
  bool shutter_open = false;

  // Scripts, consumed front first; an empty script means success.
  std::deque<Result<WriteOutcome>> write_results;
  std::deque<Result<>> connect_results;
  std::deque<Result<>> reset_results;
  // Caps the driver reports once connected, when set.
  std::optional<DacCapabilities> caps_after_connect;
  // Caps the driver reports from now on, when set.
  std::optional<DacCapabilities> caps_now;
  // Every write answers WouldBlock while set.
  bool block_writes = false;
  // Frame-swap readiness answers (empty: ready).
  std::deque<bool> ready_answers;

  // Waits (a real-time guard against hangs, not a timing assertion) until
  // `done` holds under the lock.
  bool wait_for(const std::function<bool()>& done, std::chrono::seconds guard = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, guard, done);
  }
  std::size_t write_count() const {
    std::lock_guard lock(mutex);
    return writes.size();
  }
  std::vector<Write> writes_copy() const {
    std::lock_guard lock(mutex);
    return writes;
  }
  std::vector<bool> shutter_copy() const {
    std::lock_guard lock(mutex);
    return shutter_calls;
  }
};

// The DacBackend part both fakes share.
template <class Base>
class FakeDriverBase : public Base {
 public:
  FakeDriverBase(std::shared_ptr<DriverLog> log, DacType type, DacCapabilities caps, const Clock& clock)
      : log_(std::move(log)), type_(std::move(type)), caps_(caps), clock_(&clock) {}

  DacType dac_type() const override { return type_; }
  const DacCapabilities& caps() const override {
    std::lock_guard lock(log_->mutex);
    if (log_->caps_now) caps_ = *log_->caps_now;
    return caps_;
  }
  Result<> connect() override {
    std::lock_guard lock(log_->mutex);
    ++log_->connects;
    Result<> r;
    if (!log_->connect_results.empty()) {
      r = log_->connect_results.front();
      log_->connect_results.pop_front();
    }
    if (r) log_->connected = true;
    if (log_->caps_after_connect) caps_ = *log_->caps_after_connect;
    log_->changed.notify_all();
    return r;
  }
  Result<> disconnect() override {
    std::lock_guard lock(log_->mutex);
    ++log_->disconnects;
    log_->connected = false;
    log_->changed.notify_all();
    return {};
  }
  bool is_connected() const override {
    std::lock_guard lock(log_->mutex);
    return log_->connected;
  }
  Result<> stop() override {
    std::lock_guard lock(log_->mutex);
    ++log_->stops;
    log_->changed.notify_all();
    return {};
  }
  Result<> set_shutter(bool open) override {
    std::lock_guard lock(log_->mutex);
    log_->shutter_calls.push_back(open);
    log_->shutter_open = open;
    log_->changed.notify_all();
    return {};
  }

 protected:
  Result<WriteOutcome> record_write(std::uint32_t pps, std::span<const LaserPoint> points) {
    std::lock_guard lock(log_->mutex);
    Result<WriteOutcome> r = WriteOutcome::Written;
    if (log_->block_writes) {
      r = WriteOutcome::WouldBlock;
    } else if (!log_->write_results.empty()) {
      r = log_->write_results.front();
      log_->write_results.pop_front();
    }
    if (r && *r == WriteOutcome::Written) {
      log_->writes.push_back(Write{pps, std::vector<LaserPoint>(points.begin(), points.end()), clock_->now(),
                                   log_->shutter_open});
    }
    log_->changed.notify_all();
    return r;
  }

  std::shared_ptr<DriverLog> log_;
  DacType type_;
  mutable DacCapabilities caps_;
  const Clock* clock_;
};

class FakeFifoDriver final : public FakeDriverBase<FifoBackend> {
 public:
  FakeFifoDriver(std::shared_ptr<DriverLog> log, DacType type, DacCapabilities caps, const Clock& clock,
                 bool with_estimator = true)
      : FakeDriverBase(std::move(log), std::move(type), caps, clock),
        estimator_(clock.now()),
        with_estimator_(with_estimator) {}

  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override {
    auto r = record_write(pps, points);
    if (r && *r == WriteOutcome::Written) estimator_.record_send(clock_->now(), points.size(), pps);
    return r;
  }
  const BufferEstimator* estimator() const override { return with_estimator_ ? &estimator_ : nullptr; }
  std::optional<std::uint64_t> target_buffer_ceiling() const override { return ceiling; }
  Result<> reset_device_buffer() override {
    std::lock_guard lock(log_->mutex);
    ++log_->buffer_resets;
    if (log_->reset_results.empty()) return {};
    Result<> r = log_->reset_results.front();
    log_->reset_results.pop_front();
    return r;
  }

  std::optional<std::uint64_t> ceiling;
  SoftwareDecayEstimator estimator_;

 private:
  bool with_estimator_;
};

class FakeFrameDriver final : public FakeDriverBase<FrameSwapBackend> {
 public:
  using FakeDriverBase::FakeDriverBase;

  std::uint64_t frame_capacity() const override { return caps_.max_points_per_chunk; }
  bool is_ready_for_frame() override {
    std::lock_guard lock(log_->mutex);
    if (log_->ready_answers.empty()) return true;
    const bool ready = log_->ready_answers.front();
    log_->ready_answers.pop_front();
    return ready;
  }
  Result<WriteOutcome> write_frame(std::uint32_t pps, std::span<const LaserPoint> points) override {
    return record_write(pps, points);
  }
};

// A connected fake FIFO driver wrapped as a BackendKind.
inline BackendKind fifo_backend(std::shared_ptr<DriverLog> log, DacType type, const Clock& clock,
                                std::optional<DacCapabilities> caps = std::nullopt,
                                bool with_estimator = true) {
  {
    std::lock_guard lock(log->mutex);
    log->connected = true;
  }
  auto driver = std::make_unique<FakeFifoDriver>(log, type, caps.value_or(caps_for_dac_type(type)), clock,
                                                 with_estimator);
  return std::move(BackendKind::fifo(std::move(driver)).value());
}

inline BackendKind frame_backend(std::shared_ptr<DriverLog> log, const Clock& clock,
                                 std::optional<DacCapabilities> caps = std::nullopt) {
  {
    std::lock_guard lock(log->mutex);
    log->connected = true;
  }
  const DacType type(DacFamily::Helios);
  auto driver = std::make_unique<FakeFrameDriver>(log, type, caps.value_or(caps_for_dac_type(type)), clock);
  return std::move(BackendKind::frame_swap(std::move(driver)).value());
}

}  // namespace quorvexia::dac::testing
