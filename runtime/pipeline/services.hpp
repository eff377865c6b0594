// What the show thread needs of subsystems that plug into it: the DAC
// manager's show-thread side, the tick, crash reports, the audio-device scan
// and the laser receivers. The real classes implement these; tests hand in
// small recording fakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dac/time/clock.hpp"
#include "engine/laser/laser_frame.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/util/channel.hpp"
#include "runtime/dac/dac_device.hpp"
#include "runtime/dac/stream_params.hpp"
#include "runtime/pipeline/state/arming.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

class Pipeline;

// The DAC manager as the show thread uses it.
class ShowDacs {
 public:
  virtual ~ShowDacs() = default;
  virtual void update() = 0;
  // Every session, in the manager's order: a park frame, then a disarm.
  virtual void park_and_disarm_all(pipeline::DisarmReason reason) = 0;
  // Shuts every session down; false when that took longer than `limit`.
  virtual bool shutdown_and_wait(std::chrono::nanoseconds limit) = 0;
  virtual std::vector<DacState> dac_states() = 0;
  virtual std::vector<dac::DacArmingState> arming_states() = 0;
  // A number that moves whenever dac_states() or arming_states() may answer
  // differently; the published lists are rebuilt only then. None: read
  // both again on every tick.
  virtual std::optional<std::uint64_t> state_revision() { return std::nullopt; }

  // By DAC name; an unknown name does nothing (false). A manager that
  // holds no DACs needs none of these.
  virtual bool arm_dac(std::string_view) { return false; }
  // A park frame, then a disarm through the DAC's arming gate.
  virtual void park_and_disarm(std::string_view, pipeline::DisarmReason) {}
  virtual bool is_connected_by_name(std::string_view) { return false; }
  virtual void stop_output(std::string_view) {}
  // The devices discovery knows now.
  virtual std::vector<dac::DacDevice> devices() { return {}; }

  // ---- per tick; none of these waits for a device ----
  // Puts the frame in the session's pending slot; false when refused.
  virtual bool submit_frame(std::string_view, engine::laser::LaserFrame,
                            const engine::laser_profile::TravelDwells&,
                            const engine::laser_profile::TravelProfile&) {
    return false;
  }
  virtual void submit_park(std::string_view) {}
  // Old DAC id -> new id, for lasers that still name the old one.
  virtual std::map<std::string, std::string> legacy_id_migrations() { return {}; }
  virtual void set_allowed_device_ids(std::set<std::string>) {}
  virtual void set_stream_params(std::unordered_map<std::string, dac::DacStreamParams>) {}
  virtual bool any_armed() { return false; }
  // The DAC families discovery may use.
  virtual void set_enabled_types(const ::quorvexia::dac::EnabledDacTypes&) {}
  // Each DAC's output observer by DAC name; the same shared map while the
  // set of DACs does not change. None without DACs.
  virtual std::shared_ptr<const std::unordered_map<std::string, std::shared_ptr<dac::OutputObserver>>>
  observers() {
    return nullptr;
  }
};

// One tick of the show: clocks, cues, timeline, inputs, rendering, output.
class ShowTick {
 public:
  virtual ~ShowTick() = default;
  virtual void tick_at(Pipeline& pipeline, ::quorvexia::dac::Instant now) = 0;
};

// Crash reports of the show thread.
class PanicReports {
 public:
  virtual ~PanicReports() = default;
  virtual void report_exception(std::string_view kind, std::string_view message) = 0;
};

// Scans the audio input devices on a thread of its own; the result arrives
// on the returned channel.
class AudioDeviceScanner {
 public:
  virtual ~AudioDeviceScanner() = default;
  virtual engine::Receiver<std::vector<std::string>> scan_input_devices() = 0;
};

// What a laser-stream receiver reports about its sender.
struct LaserReceiverStatus {
  std::optional<std::string> error;
  std::optional<std::chrono::milliseconds> last_packet_age;  // none: no packet yet
  bool sender_seen = false;
};

// The error text a receiver gives its clip, if any: its own error; nothing
// while packets are at most 300 ms old or nothing was ever heard; "sender
// stalled" when packets stopped or a sender was seen without any.
std::optional<std::string> laser_receiver_problem(const std::optional<LaserReceiverStatus>& status);

}  // namespace quorvexia::runtime
