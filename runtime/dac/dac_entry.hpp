// The DAC manager's records: DacStreamParams (what the show wants of one
// DAC's stream, in stream_params.hpp), SessionError (why opening a DAC failed) and DacEntry (one
// open DAC session with the cells it shares with its scheduler thread).
// DacDevice, which the published state carries, is in dac_device.hpp.
#pragma once

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dac/device/capabilities.hpp"
#include "dac/device/dac_type.hpp"
#include "dac/presentation/frame_session.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/util/guarded.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/dac/connection/observer.hpp"
#include "runtime/dac/dac_device.hpp"
#include "runtime/dac/stream_params.hpp"
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::runtime::dac {

using engine::laser_profile::TravelDwells;
using engine::laser_profile::TravelProfile;

struct SessionError {
  std::string message;
  bool permission_denied = false;
  friend bool operator==(const SessionError&, const SessionError&) = default;
};

// The cells a session's side and the show thread share.

// Why the session last lost its device; `changes` grows after every write,
// so the show thread notices one without taking the lock.
struct SessionErrorCell : engine::Guarded<std::optional<std::string>> {
  void set(std::optional<std::string> text) {
    *lock() = std::move(text);
    changes.fetch_add(1, std::memory_order_acq_rel);
  }
  std::atomic<std::uint64_t> changes{0};
};

// Where the safety filter parks: both coordinates in one word, so the show
// thread replaces them and the scheduler reads them without a lock.
class ParkPositionCell {
 public:
  explicit ParkPositionCell(std::pair<float, float> at = {0.0f, 0.0f}) : bits_(pack(at)) {}
  void set(std::pair<float, float> at) { bits_.store(pack(at), std::memory_order_release); }
  std::pair<float, float> get() const {
    const std::uint64_t bits = bits_.load(std::memory_order_acquire);
    return {std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32)),
            std::bit_cast<float>(static_cast<std::uint32_t>(bits))};
  }

 private:
  static std::uint64_t pack(std::pair<float, float> at) {
    return (std::uint64_t{std::bit_cast<std::uint32_t>(at.first)} << 32) | std::bit_cast<std::uint32_t>(at.second);
  }
  std::atomic<std::uint64_t> bits_;
};

// The travel timing a session's transitions follow, as one immutable copy:
// the show thread publishes a new one only when a frame brings another
// timing, and the scheduler takes the newest without a lock.
struct TravelTiming {
  TravelDwells dwells;
  TravelProfile profile;
  friend bool operator==(const TravelTiming&, const TravelTiming&) = default;
};
using TravelCell = std::atomic<std::shared_ptr<const TravelTiming>>;
std::shared_ptr<TravelCell> make_travel_cell();

// One open DAC session. Members that own resources are torn down in
// declaration order.
struct DacEntry {
  quorvexia::dac::FrameSession session;
  DacArmingGate arming_gate;
  std::shared_ptr<quorvexia::dac::FrameSessionMetrics> metrics;
  std::shared_ptr<SessionErrorCell> session_error;
  quorvexia::dac::DacInfo info;
  std::optional<std::string> pps_error;
  DacStreamParams applied_params;
  std::shared_ptr<ParkPositionCell> park_position;
  std::shared_ptr<TravelCell> travel;
  TravelTiming sent_travel;  // what `travel` holds, as the show thread last put it
  // The park frame last made, sent again while the position and rate stay.
  engine::SharedLaserPoints park_frame;
  std::pair<float, float> park_frame_at{0.0f, 0.0f};
  std::uint32_t park_frame_pps = 0;
  std::shared_ptr<OutputObserver> observer;

  DacEntry(DacEntry&&) noexcept;
  DacEntry& operator=(DacEntry&&) noexcept;
  ~DacEntry();

  // An entry around a running session: cells made fresh unless given (the
  // start job hands in the ones its callbacks already hold), the park
  // position from `applied`, a new disarmed gate over the session's control.
  struct Cells {
    std::shared_ptr<SessionErrorCell> session_error;
    std::shared_ptr<TravelCell> travel;
    std::shared_ptr<OutputObserver> observer;
  };
  DacEntry(quorvexia::dac::FrameSession session, DacStreamParams applied, Cells cells = {});
};

// The kind name of a DAC type as logs and analytics give it: "helios",
// "ether_dream", "idn", "lasercube_wifi", "lasercube_usb", "oscilloscope",
// "avb", "virtual" (the custom type "Virtual"), "custom".
std::string_view dac_kind_name(const quorvexia::dac::DacType& type);

}  // namespace quorvexia::runtime::dac
