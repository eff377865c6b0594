// The DAC manager: construction, configuration, name resolution, queries,
// frame submission, arming and shut-down. The per-tick update is in
// connection_update.cpp.
#include "runtime/dac/connection.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <algorithm>
#include <cstdlib>

#include "engine/util/log.hpp"
#include "runtime/dac/submission.hpp"

namespace quorvexia::runtime::dac {

namespace {

const engine::log::Logger& connection_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::connection");
  return logger;
}

[[noreturn]] void fatal(std::string_view message) {
  connection_logger().error("{}", message);
  std::abort();
}

}  // namespace

std::unique_ptr<DacManager> DacManager::discovering(DacManagerOptions options) {
  auto retirement = RetirementWorker::start();
  if (!retirement) fatal("DAC retirement worker must exist before owning hardware");
  std::optional<DacDiscoveryWorker> discovery = std::move(options.discovery_worker);
  options.discovery_worker.reset();
  if (!discovery) {
    discovery = DacDiscoveryWorker::start(
        {options.enabled_types, options.virtual_dacs, options.discovery_builder, options.analytics});
    if (!discovery) fatal("Failed to spawn DAC discovery thread");
  }
  return std::unique_ptr<DacManager>(
      new DacManager(std::move(options), std::move(*retirement), std::move(*discovery)));
}

DacManager::DacManager(DacManagerOptions options, RetirementWorker retirement, DacDiscoveryWorker discovery)
    : retirement_(std::move(retirement)),
      enabled_types_(std::move(options.enabled_types)),
      discovery_(std::move(discovery)),
      motion_limits_(std::make_shared<engine::pipeline::SharedMotionLimits>(kDefaultMotionLimit)),
      observers_(std::make_shared<const ObserverMap>()),
      last_status_log_(options.clock->now()),
      virtual_dacs_(options.virtual_dacs),
      analytics_(std::move(options.analytics)),
      own_idn_unit_ids_(std::move(options.own_idn_unit_ids)),
      heartbeat_(std::move(options.heartbeat)),
      discovery_builder_(std::move(options.discovery_builder)),
      clock_(options.clock) {}

DacManager::~DacManager() { shutdown(); }

bool DacManager::is_own_receiver(std::string_view id) const {
  if (id == kOwnIdnReceiverId) return true;
  if (!id.starts_with("idn:")) return false;
  const std::string_view rest = id.substr(4);
  const std::string_view unit = rest.substr(0, rest.find(':'));
  for (const std::string& own : own_idn_unit_ids_) {
    if (!own.empty() && unit == own) return true;
  }
  return false;
}

void DacManager::set_enabled_types(quorvexia::dac::EnabledDacTypes types) {
  if (!(types == enabled_types_)) {
    for (auto& [id, job] : lifecycle_jobs_) job.set_cancel();
  }
  ++revision_;
  enabled_types_ = std::move(types);
  std::erase_if(known_devices_, [&](const DacDevice& d) { return !enabled_types_.is_enabled(d.dac_type); });
  discovery_.configure(enabled_types_, virtual_dacs_);
  stop_disallowed_sessions();
}

void DacManager::set_allowed_device_ids(std::set<std::string> ids) {
  if (ids != allowed_device_ids_) {
    connection_logger().info("[DAC Discovery] allowed_device_ids changed: {} -> {}", allowed_device_ids_,
                             ids);
  }
  ++revision_;
  std::erase_if(session_errors_, [&](const auto& item) { return !ids.contains(item.first); });
  for (auto& [id, job] : lifecycle_jobs_) {
    if (!ids.contains(id)) job.set_cancel();
  }
  allowed_device_ids_ = std::move(ids);
  stop_disallowed_sessions();
}

void DacManager::replace_with_stop_job(const std::string& id) {
  auto node = entries_.extract(id);
  if (node.empty()) return;
  retire_entry_changes(node.mapped());
  lifecycle_jobs_.insert_or_assign(id, LifecycleJob::stop(std::move(node.mapped())));
}

void DacManager::stop_disallowed_sessions() {
  std::vector<std::string> disallowed;
  for (const auto& [id, entry] : entries_) {
    if (!allowed_device_ids_.contains(id) || !enabled_types_.is_enabled(entry.info.dac_type)) {
      disallowed.push_back(id);
    }
  }
  for (const std::string& id : disallowed) replace_with_stop_job(id);
}

void DacManager::insert_entry(std::string id, DacEntry entry) {
  ++revision_;
  if (const auto it = entries_.find(id); it != entries_.end()) retire_entry_changes(it->second);
  entries_.insert_or_assign(std::move(id), std::move(entry));
}

std::optional<std::pair<std::string, DacEntry*>> DacManager::entry_with_id_for_name(std::string_view name) {
  if (auto it = entries_.find(name); it != entries_.end()) return std::pair{it->first, &it->second};
  std::optional<std::pair<std::string, DacEntry*>> found;
  int matches = 0;
  for (auto& [id, entry] : entries_) {
    if (entry.info.name == name) {
      ++matches;
      found = std::pair{id, &entry};
    }
  }
  if (matches > 1) {
    connection_logger().warn("Multiple DACs match name '{}'; refusing ambiguous match", name);
    return std::nullopt;
  }
  return found;
}

bool DacManager::is_connected_by_name(std::string_view name) {
  auto entry = entry_with_id_for_name(name);
  return entry && entry->second->metrics->connected();
}

bool DacManager::is_armed_by_name(std::string_view name) {
  auto entry = entry_with_id_for_name(name);
  return entry && entry->second->session.control.is_armed();
}

bool DacManager::is_connecting_by_name(std::string_view name) {
  const std::string id(name);
  const bool known = std::any_of(known_devices_.begin(), known_devices_.end(),
                                 [&](const DacDevice& d) { return d.stable_id == id; });
  if (!known || !allowed_device_ids_.contains(id)) return false;
  if (entry_with_id_for_name(name)) return false;
  return !session_errors_.contains(id);
}

std::optional<std::string> DacManager::last_error_by_name(std::string_view name) {
  if (auto entry = entry_with_id_for_name(name)) {
    DacEntry& e = *entry->second;
    if (e.session_error->abandoned()) return std::nullopt;
    if (auto text = *e.session_error->lock()) return text;
    return e.pps_error;
  }
  const std::string id(name);
  if (auto job = lifecycle_jobs_.find(id); job != lifecycle_jobs_.end() && job->second.launch_error()) {
    return job->second.launch_error();
  }
  if (auto error = session_errors_.find(id); error != session_errors_.end()) return error->second.message;
  return std::nullopt;
}

bool DacManager::error_is_permission_by_name(std::string_view name) const {
  auto error = session_errors_.find(std::string(name));
  return error != session_errors_.end() && error->second.permission_denied;
}

bool DacManager::pps_rejected_by_name(std::string_view name) {
  auto entry = entry_with_id_for_name(name);
  if (!entry || entry->second->session_error->abandoned()) return false;
  return entry->second->pps_error.has_value();
}

bool DacManager::submit_frame(std::string_view name, engine::laser::LaserFrame frame,
                              const TravelDwells& dwells, const TravelProfile& travel) {
  auto found = entry_with_id_for_name(name);
  if (!found) return false;
  DacEntry& entry = *found->second;
  if (frame.pps != entry.applied_params.pps) {
    // A frame at a rate the session does not run at is never played.
    entry.observer->pps_mismatch_parks.fetch_add(1, std::memory_order_relaxed);
    submit_park_frame(entry);
    return false;
  }
  frame.pad_to_min_points();
  // A new timing is a new copy; the same one costs nothing.
  if (const TravelTiming timing{dwells, travel}; !(timing == entry.sent_travel)) {
    entry.travel->store(std::make_shared<const TravelTiming>(timing), std::memory_order_release);
    entry.sent_travel = timing;
  }
  entry.session.send_frame(frame.shared_points());
  return entry.metrics->connected();
}

void DacManager::stop_output(std::string_view name) {
  if (auto found = entry_with_id_for_name(name)) submit_park_frame(*found->second);
}

bool DacManager::arm_dac(std::string_view name) {
  auto found = entry_with_id_for_name(name);
  if (!found) return false;
  DacEntry& entry = *found->second;
  if (!entry.arming_gate.arm()) return false;
  if (analytics_) {
    analytics_->announce_person_property_once(fmt::format("dac_{}_seen", dac_kind_name(entry.info.dac_type)),
                                              true);
  }
  return true;
}

bool DacManager::any_armed() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const auto& item) { return item.second.session.control.is_armed(); });
}

namespace {

// The changes an entry's other threads have counted: arm and disarm
// requests (the armed word counts them above its armed bit), recorded
// arming, session errors and connection changes. Never shrinks.
std::uint64_t entry_changes(const DacEntry& entry) {
  return (entry.session.control.shared().armed_word.load(std::memory_order_acquire) >> 1) +
         entry.arming_gate.changes() + entry.session_error->changes.load(std::memory_order_acquire) +
         entry.metrics->connection_changes();
}

}  // namespace

void DacManager::retire_entry_changes(const DacEntry& entry) { revision_ += entry_changes(entry) + 1; }

std::uint64_t DacManager::state_revision() const {
  // A sum of counters that only grow: an entry that leaves hands its part
  // to revision_ (retire_entry_changes), so the sum never comes back to a
  // value it had and any change moves it.
  std::uint64_t revision = revision_;
  for (const auto& [id, entry] : entries_) revision += entry_changes(entry);
  return revision;
}

std::vector<DacArmingState> DacManager::arming_states() const {
  std::vector<DacArmingState> states;
  states.reserve(entries_.size());
  for (const auto& [id, entry] : entries_) states.push_back(entry.arming_gate.arming_state(id));
  return states;
}

void DacManager::shutdown() {
  shutting_down_ = true;
  ++revision_;
  for (auto& [id, job] : lifecycle_jobs_) job.set_cancel();
  std::vector<std::string> ids;
  for (const auto& [id, entry] : entries_) ids.push_back(id);
  for (const std::string& id : ids) replace_with_stop_job(id);
  auto jobs = std::move(lifecycle_jobs_);
  lifecycle_jobs_.clear();
  for (auto& [id, job] : jobs) {
    {
      std::lock_guard lock(retirement_.pending->mutex);
      ++retirement_.pending->count;
    }
    auto sent = retirement_.jobs.try_send(std::move(job));
    if (!sent) {
      {
        std::lock_guard lock(retirement_.pending->mutex);
        --retirement_.pending->count;
      }
      connection_logger().error(
          "DAC retirement worker unavailable; retaining disarmed lifecycle ownership: {}",
          sent.error().kind == engine::SendErrorKind::Full ? "queue full" : "worker gone");
      // Dropped here: a job still holding its entry tears the session down.
      { auto dropped = std::move(sent.error().value); }
    }
  }
}

bool DacManager::shutdown_and_wait(std::chrono::nanoseconds timeout) {
  shutdown();
  auto& pending = *retirement_.pending;
  std::unique_lock lock(pending.mutex);
  return pending.changed.wait_for(lock, timeout, [&] { return pending.count == 0; });
}

}  // namespace quorvexia::runtime::dac
