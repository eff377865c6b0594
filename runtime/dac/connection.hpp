// DacManager: the show thread's owner of every laser DAC. It remembers the
// devices discovery reported, holds one entry per open session and the
// pending lifecycle jobs, knows which DACs lasers use (the allow-list) and
// which DAC types are enabled, applies the stream parameters the show wants,
// submits frames, arms and disarms, and answers the by-name questions of
// the state snapshot. Show thread only; nothing in it waits for a device
// except shutdown_and_wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dac/device/enabled_types.hpp"
#include "engine/laser/laser_frame.hpp"
#include "engine/pipeline/motion.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/dac/connection/heartbeat.hpp"
#include "runtime/dac/connection/lifecycle.hpp"
#include "runtime/dac/dac_entry.hpp"
#include "runtime/dac/discovery_worker.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "runtime/telemetry/usage_analytics.hpp"

namespace quorvexia::runtime::dac {

// The program's own IDN receiver as discovery lists it.
inline constexpr std::string_view kOwnIdnReceiverId = "idn:Quorvexia Receiver";
// Sessions and lifecycle jobs together.
inline constexpr std::size_t kMaxDacLifecycleSlots = 32;
// The slew limit every session starts with: a full swing takes at least 16
// samples, so no axis moves more than 0.125 per sample.
inline constexpr std::uint32_t kDefaultMotionLimit = 16;
inline constexpr std::string_view kCapacityReachedMessage =
    "DAC lifecycle capacity reached; retrying after a device slot becomes free";
// A device whose discovery reply says another client is using it.
inline constexpr std::string_view kDeviceBusyMessage = "DAC is busy: another client is using it";

using ObserverMap = std::unordered_map<std::string, std::shared_ptr<OutputObserver>>;

// Looks names up by std::string_view without making a string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

struct DacManagerOptions {
  quorvexia::dac::EnabledDacTypes enabled_types;
  std::optional<VirtualDacConfig> virtual_dacs;
  std::shared_ptr<telemetry::UsageAnalytics> analytics;
  // The unit ids of this program's own IDN receivers: their services are
  // never listed, opened or fed.
  std::vector<std::string> own_idn_unit_ids;
  // Stamped by the show loop; every session blanks and disarms when it
  // stops. None: no watchdog.
  std::shared_ptr<const ShowHeartbeat> heartbeat;
  DiscoveryBuilder discovery_builder = build_dac_discovery;
  // A worker made by the caller (tests feed device lists by hand); none
  // starts the "dac-discovery" thread.
  std::optional<DacDiscoveryWorker> discovery_worker;
  const quorvexia::dac::Clock* clock = &quorvexia::dac::system_clock();
};

class DacManager {
 public:
  // Starts "dac-retirement" and "dac-discovery"; a refused thread is fatal.
  static std::unique_ptr<DacManager> discovering(DacManagerOptions options);
  ~DacManager();
  DacManager(const DacManager&) = delete;
  DacManager& operator=(const DacManager&) = delete;

  // ---- per tick -----------------------------------------------------------
  // Replaced by the show thread before every update.
  std::unordered_map<std::string, DacStreamParams> stream_params;
  void update();

  // ---- configuration --------------------------------------------------------
  void set_enabled_types(quorvexia::dac::EnabledDacTypes types);
  void set_allowed_device_ids(std::set<std::string> ids);
  void stop_disallowed_sessions();

  // ---- frames -------------------------------------------------------------
  // True only when the frame went to a session whose device is connected.
  bool submit_frame(std::string_view name, engine::laser::LaserFrame frame, const TravelDwells& dwells,
                    const TravelProfile& travel);
  void stop_output(std::string_view name);

  // ---- arming -------------------------------------------------------------
  bool arm_dac(std::string_view name);
  // Every session, in the manager's order: a park frame, then a disarm with
  // `reason` (the show thread's failure path).
  void park_and_disarm_all(DisarmReason reason);
  std::vector<DacArmingState> arming_states() const;
  // Whether any session is armed, from the sessions' own words.
  bool any_armed() const;

  // A number that moves whenever the by-name queries or arming_states()
  // may answer differently: a device found, a job started or failed, a
  // session opened, stopped, connected, lost, armed or disarmed. Read from
  // atomics only; the show thread rebuilds its DAC lists when it moves.
  std::uint64_t state_revision() const;

  // ---- queries --------------------------------------------------------------
  // The entry under the stable id, else the one entry with that display name.
  std::optional<std::pair<std::string, DacEntry*>> entry_with_id_for_name(std::string_view name);
  bool is_connected_by_name(std::string_view name);
  bool is_connecting_by_name(std::string_view name);
  bool is_armed_by_name(std::string_view name);
  std::optional<std::string> last_error_by_name(std::string_view name);
  bool error_is_permission_by_name(std::string_view name) const;
  bool pps_rejected_by_name(std::string_view name);
  const std::vector<DacDevice>& known_devices() const { return known_devices_; }
  const std::set<std::string>& allowed_device_ids() const { return allowed_device_ids_; }
  const quorvexia::dac::EnabledDacTypes& enabled_types() const { return enabled_types_; }
  const std::unordered_map<std::string, SessionError>& session_errors() const { return session_errors_; }
  std::shared_ptr<const ObserverMap> observers() const { return observers_; }
  const std::shared_ptr<engine::pipeline::SharedMotionLimits>& motion_limits() const {
    return motion_limits_;
  }
  std::size_t entry_count() const { return entries_.size(); }
  std::size_t job_count() const { return lifecycle_jobs_.size(); }
  bool has_job(const std::string& id) const { return lifecycle_jobs_.contains(id); }
  // Whether the id belongs to the program's own IDN receiver.
  bool is_own_receiver(std::string_view id) const;

  // An opened session taken over as a start job's result does.
  void insert_entry(std::string id, DacEntry entry);

  // ---- shut-down ------------------------------------------------------------
  // Hands every session and job to the retirement thread; later updates do
  // nothing. A second call finds nothing to do.
  void shutdown();
  // Then waits at most `timeout` for the retirement thread; true when all
  // jobs finished.
  bool shutdown_and_wait(std::chrono::nanoseconds timeout);

 private:
  DacManager(DacManagerOptions options, RetirementWorker retirement, DacDiscoveryWorker discovery);

  void take_job_results();
  void take_discovery_result(quorvexia::dac::Instant now);
  void status_log(quorvexia::dac::Instant now);
  void stop_finished_sessions();
  void apply_stream_params();
  void drain_and_publish_observers();
  StartRequest start_request(const std::string& id, DacStreamParams params) const;
  void replace_with_stop_job(const std::string& id);
  // Keeps state_revision() growing when `entry` leaves entries_.
  void retire_entry_changes(const DacEntry& entry);

  // Teardown order: entries, jobs, retirement, ..., discovery.
  std::unordered_map<std::string, DacEntry, NameHash, std::equal_to<>> entries_;
  std::unordered_map<std::string, LifecycleJob> lifecycle_jobs_;
  RetirementWorker retirement_;
  std::vector<DacDevice> known_devices_;
  quorvexia::dac::EnabledDacTypes enabled_types_;
  std::set<std::string> allowed_device_ids_;
  DacDiscoveryWorker discovery_;
  std::unordered_map<std::string, SessionError> session_errors_;
  std::shared_ptr<engine::pipeline::SharedMotionLimits> motion_limits_;
  std::shared_ptr<const ObserverMap> observers_;

  quorvexia::dac::Instant last_status_log_;
  std::optional<VirtualDacConfig> virtual_dacs_;
  std::shared_ptr<telemetry::UsageAnalytics> analytics_;
  std::vector<std::string> own_idn_unit_ids_;
  std::shared_ptr<const ShowHeartbeat> heartbeat_;
  DiscoveryBuilder discovery_builder_;
  const quorvexia::dac::Clock* clock_;
  bool shutting_down_ = false;
  // Grows with every change of the manager's own lists, and takes over the
  // counted changes of each entry that leaves (see state_revision).
  std::uint64_t revision_ = 0;
};

}  // namespace quorvexia::runtime::dac
