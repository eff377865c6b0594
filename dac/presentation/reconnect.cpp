// Reconnection: a lost driver is looked up again by its stable id, checked,
// connected with its output closed and swapped into the running session,
// which replays the last frame with its output model, colour delay and
// point rate unchanged.
#include <algorithm>
#include <chrono>
#include <limits>

#include "dac/discovery/dac.hpp"
#include "dac/presentation/driver.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& reconnect_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::reconnect");
  return l;
}

const engine::log::Logger& reconnect_driver_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::presentation::driver");
  return l;
}

// The back-off is slept in slices so a stop request ends it within one.
constexpr Duration kBackoffSlice = 50ms;

enum class Verdict { Accept, Reject };

// The kind the session was built for, then the validator.
Verdict check(DriverInputs& in, const std::string& id, const DacInfo& info, const BackendKind& replacement) {
  const bool wants_fifo = in.source.is_fifo();
  if ((replacement.kind() == BackendKind::Kind::Fifo) != wants_fifo) {
    reconnect_driver_logger().error("'{}' reconnected device has incompatible backend type", id);
    return Verdict::Reject;
  }
  const std::uint32_t pps = in.shared->pps_state.get().pps;
  return in.reconnect_validator && !in.reconnect_validator(info, replacement, pps) ? Verdict::Reject
                                                                                   : Verdict::Accept;
}

}  // namespace

namespace driver {

std::optional<SessionExit> reconnect(DriverInputs& in, OutputModelAdapter& adapter, LoopState& state) {
  if (!in.reconnect) return SessionExit::Disconnected;
  ReconnectPolicy& policy = *in.reconnect;
  const Clock& clock = *in.clock;
  const std::string& id = policy.target.device_id;
  FrameSessionMetrics& metrics = *in.metrics;
  auto stop_requested = [&] { return in.shared->stop_requested.load(std::memory_order_acquire); };

  metrics.set_connected(false);
  metrics.stamp_activity();
  call_hook(policy.on_disconnect, Error::disconnected("backend disconnected"));

  const bool recent = state.last_reconnect && clock.now() - *state.last_reconnect < policy.backoff;
  std::uint32_t attempts = 0;
  std::optional<BackendKind> replacement;
  DacInfo info;
  while (!replacement) {
    metrics.stamp_activity();
    if (stop_requested()) return SessionExit::Stopped;
    if (policy.max_retries && attempts >= *policy.max_retries) return SessionExit::Disconnected;
    if (attempts > 0 || recent) {
      const Instant until = clock.now() + policy.backoff;
      for (Instant now = clock.now(); now < until; now = clock.now()) {
        clock.sleep(std::min<Duration>(until - now, kBackoffSlice));
        metrics.stamp_activity();
        if (stop_requested()) return SessionExit::Stopped;
      }
    }
    if (stop_requested()) return SessionExit::Stopped;
    metrics.stamp_activity();
    reconnect_logger().info("'{}' reconnect attempt {} ...", id, static_cast<std::uint64_t>(attempts) + 1);

    auto next_attempt = [&] {
      attempts = attempts == std::numeric_limits<std::uint32_t>::max() ? attempts : attempts + 1;
    };
    Result<Dac> opened = [&] {
      DacDiscovery discovery = policy.target.discovery_factory ? policy.target.discovery_factory()
                                                               : DacDiscovery(EnabledDacTypes::all());
      return discovery.open_by_id(id);
    }();
    if (!opened) {
      const Error& e = opened.error();
      if (e.is<Error::Stopped>() || e.is<Error::InvalidConfig>()) {
        reconnect_logger().error("'{}' non-retriable error: {}", id, e.message());
        return SessionExit::Disconnected;
      }
      reconnect_logger().warn("'{}' open_device failed: {}", id, e.message());
      next_attempt();
      continue;
    }
    info = opened->info;
    if (!opened->backend) {
      next_attempt();
      continue;
    }
    BackendKind candidate = std::move(*opened->backend);
    opened->backend.reset();

    if (check(in, id, info, candidate) == Verdict::Reject) {
      candidate.close_and_disconnect();
      return SessionExit::IncompatibleReplacement;
    }
    if (!candidate.is_connected()) {
      if (auto connected = candidate.connect(); !connected) {
        const Error& e = connected.error();
        candidate.close_and_disconnect();
        if (!candidate.agrees_with_model()) {
          reconnect_logger().error("'{}' replacement backend changed to an incompatible output model: {}", id,
                                   e.message());
          return SessionExit::IncompatibleReplacement;
        }
        if (e.is<Error::InvalidConfig>() || e.is<Error::Stopped>()) {
          reconnect_logger().error("'{}' non-retriable error: {}", id, e.message());
          return SessionExit::Disconnected;
        }
        reconnect_logger().warn("'{}' connect failed: {}", id, e.message());
        next_attempt();
        continue;
      }
    }
    if (auto closed = candidate.set_shutter(false); !closed) {
      reconnect_logger().warn("'{}' initial shutter close failed: {}", id, closed.error().message());
      candidate.close_and_disconnect();
      next_attempt();
      continue;
    }
    info.caps = candidate.caps();
    if (check(in, id, info, candidate) == Verdict::Reject) {
      candidate.close_and_disconnect();
      return SessionExit::IncompatibleReplacement;
    }
    reconnect_logger().info("'{}' reconnected successfully", id);
    replacement.emplace(std::move(candidate));
  }

  {
    const DacCapabilities& caps = replacement->caps();
    const bool fits = in.shared->pps_state.update([&caps](PpsState& range) {
      if (range.pps < caps.pps_min || range.pps > caps.pps_max) return false;
      range.pps_min = caps.pps_min;
      range.pps_max = caps.pps_max;
      return true;
    });
    if (!fits) {
      replacement->close_and_disconnect();
      return SessionExit::IncompatibleReplacement;
    }
  }

  // The lost driver is simply dropped; it is not disconnected again.
  in.backend = std::move(*replacement);
  state.last_reconnect = clock.now();
  state.last_armed_word = 0;  // an armed session runs the full arm sequence again
  state.shutter = ShutterState::Closed;
  metrics.set_connected(true);
  metrics.stamp_activity();

  in.source.common().on_reconnect(info);
  if (FrameContentSource* frames = in.source.as_frame()) {
    const FrameSwapBackend* device = in.backend.as_frame_swap();
    frames->set_frame_capacity(device ? std::optional<std::uint64_t>(device->frame_capacity())
                                      : std::nullopt);
  }
  adapter.on_reconnect(info);
  call_hook(policy.on_reconnect, info);
  return std::nullopt;
}

}  // namespace driver
}  // namespace quorvexia::dac
