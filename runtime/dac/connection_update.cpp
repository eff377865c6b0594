// DacManager::update: once per tick, job results, the newest device list,
// start jobs within the slot limit, the status block, stopping disallowed
// and ended sessions, stream parameters, and the observers.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <cmath>

#include "engine/util/log.hpp"
#include "runtime/dac/connection.hpp"

namespace quorvexia::runtime::dac {

namespace {

const engine::log::Logger& update_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::connection");
  return logger;
}
const engine::log::Logger& status_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::connection::status_log");
  return logger;
}
const engine::log::Logger& disconnect_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::discovery_worker");
  return logger;
}

constexpr auto kStatusEvery = std::chrono::seconds(10);

// A park coordinate that is not a number is parked at the centre instead.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void DacManager::update() {
  if (shutting_down_) return;
  const auto now = clock_->now();
  take_job_results();
  take_discovery_result(now);
  status_log(now);
  stop_disallowed_sessions();
  stop_finished_sessions();
  apply_stream_params();
  drain_and_publish_observers();
}

void DacManager::take_job_results() {
  std::vector<std::pair<std::string, LifecycleResult>> results;
  for (auto& [id, job] : lifecycle_jobs_) {
    // A launch error is answered by name: a new or changed text counts, the
    // same one repeated does not. Copied only while a launch keeps failing.
    const std::optional<std::string> failed_before = job.launch_error();
    job.launch();
    if (job.launch_error() != failed_before) ++revision_;
    if (auto result = job.try_result()) results.emplace_back(id, std::move(*result));
  }
  if (!results.empty()) ++revision_;
  for (auto& [id, result] : results) {
    auto node = lifecycle_jobs_.extract(id);
    const bool cancelled = node.mapped().cancelled();
    const bool wanted = !cancelled && allowed_device_ids_.contains(id);
    if (auto* started = std::get_if<Started>(&result)) {
      if (!wanted) {
        lifecycle_jobs_.insert_or_assign(id, LifecycleJob::stop(std::move(started->entry)));
      } else {
        session_errors_.erase(id);
        insert_entry(id, std::move(started->entry));
      }
    } else if (auto* failed = std::get_if<Failed>(&result)) {
      if (wanted)
        session_errors_.insert_or_assign(id, SessionError{failed->message, failed->permission_denied});
    }
  }
}

StartRequest DacManager::start_request(const std::string& id, DacStreamParams params) const {
  StartRequest request;
  request.dac_id = id;
  request.enabled_types = enabled_types_;
  request.params = params;
  request.params.park_x = finite_or_zero(params.park_x);
  request.params.park_y = finite_or_zero(params.park_y);
  request.motion_limits = motion_limits_;
  request.virtual_dacs = virtual_dacs_;
  request.discovery_factory = [builder = discovery_builder_, enabled = enabled_types_,
                               virtual_dacs = virtual_dacs_] { return builder(enabled, virtual_dacs); };
  request.heartbeat = heartbeat_;
  return request;
}

void DacManager::take_discovery_result(quorvexia::dac::Instant) {
  std::optional<DeviceList> newest;
  while (true) {
    auto list = discovery_.results().try_receive();
    if (list) {
      newest = std::move(*list);
      continue;
    }
    if (list.error() == engine::RecvError::Disconnected) {
      disconnect_logger().warn("[DAC Discovery] Background thread disconnected");
    }
    break;
  }
  if (!newest) return;
  ++revision_;

  for (const auto& device : *newest) {
    const auto& info = device.info;
    if (is_own_receiver(info.stable_id)) continue;
    const bool known = std::any_of(known_devices_.begin(), known_devices_.end(),
                                   [&](const DacDevice& d) { return d.stable_id == info.stable_id; });
    if (known) continue;
    update_logger().info("[DAC Discovery] New device added to known list: '{}' ({})", info.stable_id,
                         info.dac_type.debug_string());
    known_devices_.push_back(DacDevice{info.stable_id, info.dac_type, info.alias_ids});
  }

  std::vector<std::pair<std::string, DacStreamParams>> candidates;
  for (const auto& device : *newest) {
    const std::string& id = device.info.stable_id;
    if (is_own_receiver(id) || entries_.contains(id) || !allowed_device_ids_.contains(id)) continue;
    if (device.info.busy) {
      // Shown as busy, not taken from its client: tried again once it is free.
      session_errors_.insert_or_assign(id, SessionError{std::string(kDeviceBusyMessage), false});
      continue;
    }
    auto params = stream_params.find(id);
    candidates.emplace_back(id, params != stream_params.end() ? params->second : DacStreamParams{});
  }
  for (auto& [id, params] : candidates) {
    if (shutting_down_ || lifecycle_jobs_.contains(id) || entries_.contains(id)) continue;
    if (entries_.size() + lifecycle_jobs_.size() < kMaxDacLifecycleSlots) {
      session_errors_.erase(id);
      lifecycle_jobs_.insert_or_assign(id, LifecycleJob::make(StartIntent{start_request(id, params)}));
    } else {
      session_errors_.insert_or_assign(id, SessionError{std::string(kCapacityReachedMessage), false});
    }
  }
}

void DacManager::status_log(quorvexia::dac::Instant now) {
  // Fetched before the interval check so that its one-time registration
  // (which allocates) happens on the first update, not ten seconds later.
  const auto& log = status_logger();
  if (now - last_status_log_ < kStatusEvery) return;
  last_status_log_ = now;
  if (!log.enabled(engine::log::Level::Debug)) return;
  log.debug(
      "[DAC Discovery] Status: {} device(s) known, {} session(s) active, allowed_ids={}, enabled types: {}",
      known_devices_.size(), entries_.size(), allowed_device_ids_, enabled_types_.debug_string());
  for (const DacDevice& d : known_devices_) {
    log.debug("[DAC Discovery]   known: '{}' ({}), allowed={}, has_session={}", d.stable_id,
              d.dac_type.debug_string(), allowed_device_ids_.contains(d.stable_id),
              entries_.contains(d.stable_id));
  }
  for (const auto& [id, entry] : entries_) {
    std::string error = "none";
    if (!entry.session_error->abandoned()) {
      if (auto text = *entry.session_error->lock()) error = *text;
    }
    log.debug("[DAC Discovery]   session '{}' ({}): connected={}, armed={}, last_error={}", id,
              entry.info.dac_type.debug_string(), entry.metrics->connected(),
              entry.session.control.is_armed() ? "Armed" : "Disarmed", error);
  }
}

void DacManager::stop_finished_sessions() {
  std::vector<std::string> ended;
  for (const auto& [id, entry] : entries_) {
    if (entry.session.is_finished()) ended.push_back(id);
  }
  for (const std::string& id : ended) replace_with_stop_job(id);
}

void DacManager::apply_stream_params() {
  for (auto& [id, entry] : entries_) {
    auto found = stream_params.find(id);
    DacStreamParams wanted = found != stream_params.end() ? found->second : DacStreamParams{};
    wanted.park_x = finite_or_zero(wanted.park_x);
    wanted.park_y = finite_or_zero(wanted.park_y);
    DacStreamParams& applied = entry.applied_params;
    if (applied.pps != wanted.pps) {
      auto set = entry.session.control.set_pps(wanted.pps);
      if (set) {
        if (entry.pps_error) ++revision_;
        entry.pps_error.reset();
        applied.pps = wanted.pps;
      } else {
        std::string text = set.error().message();
        if (entry.pps_error != text) {
          update_logger().warn("[DAC Session] '{}' rejected PPS {}: {}", id, wanted.pps, text);
          entry.pps_error = std::move(text);
          ++revision_;
        }
      }
    } else if (entry.pps_error) {
      entry.pps_error.reset();
      ++revision_;
    }
    if (applied.color_delay != wanted.color_delay) entry.session.control.set_color_delay(wanted.color_delay);
    if (!(applied.park_x == wanted.park_x) || !(applied.park_y == wanted.park_y)) {
      entry.park_position->set({wanted.park_x, wanted.park_y});
    }
    applied.color_delay = wanted.color_delay;
    applied.park_x = wanted.park_x;
    applied.park_y = wanted.park_y;
  }
}

void DacManager::drain_and_publish_observers() {
  for (const auto& [id, observer] : *observers_) {
    if (!observer->reader) continue;
    std::unique_lock lock(observer->reader_lock, std::try_to_lock);
    if (lock.owns_lock()) observer->reader->drain();
  }
  bool same = observers_->size() == entries_.size();
  for (auto it = entries_.begin(); same && it != entries_.end(); ++it) {
    auto found = observers_->find(it->first);
    same = found != observers_->end() && found->second == it->second.observer;
  }
  if (same) return;
  auto map = std::make_shared<ObserverMap>();
  for (const auto& [id, entry] : entries_) map->emplace(id, entry.observer);
  observers_ = std::move(map);
}

}  // namespace quorvexia::runtime::dac
