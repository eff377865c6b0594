// Lifecycle jobs: opening a DAC and starting its frame session, or tearing a
// session down, each on a "dac-lifecycle" thread of its own that hands back
// one result through a one-slot queue; and the retirement worker that
// finishes the remaining jobs at shut-down. Jobs are created, polled and
// dropped on the show thread, which never waits for one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "dac/device/enabled_types.hpp"
#include "dac/discovery/dac.hpp"
#include "engine/pipeline/motion.hpp"
#include "engine/util/channel.hpp"
#include "engine/util/guarded.hpp"
#include "runtime/dac/connection/heartbeat.hpp"
#include "runtime/dac/dac_entry.hpp"
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::runtime::dac {

struct StartRequest {
  std::string dac_id;
  quorvexia::dac::EnabledDacTypes enabled_types;
  DacStreamParams params;
  std::shared_ptr<engine::pipeline::SharedMotionLimits> motion_limits;
  std::optional<VirtualDacConfig> virtual_dacs;
  // Builds the registry the device is opened from and found again in after
  // it dropped out.
  quorvexia::dac::DiscoveryFactory discovery_factory;
  std::shared_ptr<const ShowHeartbeat> heartbeat;
};

struct StartIntent {
  StartRequest request;
};
struct StopIntent {
  DacEntry entry;
};
using LifecycleIntent = std::variant<StartIntent, StopIntent>;

struct Started {
  DacEntry entry;
};
struct Stopped {};
struct Failed {
  std::string message;
  bool permission_denied = false;
};
using LifecycleResult = std::variant<Started, Stopped, Failed>;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;
using IntentCell = engine::Guarded<std::optional<LifecycleIntent>>;

// Performs the task on the calling thread.
LifecycleResult run_intent(LifecycleIntent intent, const std::atomic<bool>& cancel);

// Parks, disarms, stops and joins the session, then drops the entry.
void stop_entry(DacEntry entry);

class LifecycleJob {
 public:
  // Creates the job and launches its thread once.
  static LifecycleJob make(LifecycleIntent intent);
  // Parks, disarms and stops the session at once; the job's thread joins it.
  static LifecycleJob stop(DacEntry entry);

  LifecycleJob(LifecycleJob&&) noexcept;
  LifecycleJob& operator=(LifecycleJob&&) noexcept;
  ~LifecycleJob();

  // Starts the thread unless it already runs; a refused thread leaves
  // `launch_error` set, and the next call tries again.
  void launch();
  // The delivered result, Stopped when the thread ended without one, or
  // nothing yet. Never waits.
  std::optional<LifecycleResult> try_result();

  bool thread_started() const { return !result_sender_.has_value(); }
  const std::optional<std::string>& launch_error() const { return launch_error_; }
  void set_cancel() { cancel_->store(true, std::memory_order_release); }
  bool cancelled() const { return cancel_->load(std::memory_order_acquire); }

  // The retirement thread's part: finish the job whatever state it is in.
  void retire();

 private:
  using ResultChannel = std::pair<engine::Sender<LifecycleResult>, engine::Receiver<LifecycleResult>>;
  explicit LifecycleJob(LifecycleIntent intent);
  LifecycleJob(LifecycleIntent intent, ResultChannel channel);

  engine::Receiver<LifecycleResult> results_;
  std::optional<engine::Sender<LifecycleResult>> result_sender_;
  std::optional<std::string> launch_error_;
  CancelFlag cancel_;
  std::shared_ptr<IntentCell> intent_;
};

// Counts the jobs handed to the retirement thread and not yet finished.
struct RetirementPending {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t count = 0;
};

struct RetirementWorker {
  engine::Sender<LifecycleJob> jobs;
  std::shared_ptr<RetirementPending> pending;

  // Starts the detached "dac-retirement" thread; none when the system
  // refused it.
  static std::optional<RetirementWorker> start();
};

}  // namespace quorvexia::runtime::dac
