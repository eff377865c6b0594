// The DAC manager's records: DacStreamParams (what the show wants of one
// DAC's stream), SessionError (why opening a DAC failed), DacDevice (a device
// discovery reported) and DacEntry (one open DAC session with the cells it
// shares with its scheduler thread).
#pragma once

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
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::runtime::dac {

using engine::laser_profile::TravelDwells;
using engine::laser_profile::TravelProfile;

struct DacStreamParams {
  std::chrono::nanoseconds color_delay{0};
  float park_x = 0.0f;
  float park_y = 0.0f;
  std::uint32_t pps = 30000;

  friend bool operator==(const DacStreamParams&, const DacStreamParams&) = default;
};

struct SessionError {
  std::string message;
  bool permission_denied = false;
  friend bool operator==(const SessionError&, const SessionError&) = default;
};

struct DacDevice {
  std::string stable_id;
  quorvexia::dac::DacType dac_type;
  std::vector<std::string> legacy_ids;
  friend bool operator==(const DacDevice&, const DacDevice&) = default;
};

// The cells a session's side and the show thread share; each lock is held
// for one copy only, never two at once.
using SessionErrorCell = engine::Guarded<std::optional<std::string>>;
using ParkPositionCell = engine::Guarded<std::pair<float, float>>;
using TravelDwellsCell = engine::Guarded<TravelDwells>;
using TravelProfileCell = engine::Guarded<TravelProfile>;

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
  std::shared_ptr<TravelDwellsCell> travel_dwells;
  std::shared_ptr<TravelProfileCell> travel_profile;
  std::shared_ptr<OutputObserver> observer;

  DacEntry(DacEntry&&) noexcept;
  DacEntry& operator=(DacEntry&&) noexcept;
  ~DacEntry();

  // An entry around a running session: cells made fresh unless given (the
  // start job hands in the ones its callbacks already hold), the park
  // position from `applied`, a new disarmed gate over the session's control.
  struct Cells {
    std::shared_ptr<SessionErrorCell> session_error;
    std::shared_ptr<TravelDwellsCell> travel_dwells;
    std::shared_ptr<TravelProfileCell> travel_profile;
    std::shared_ptr<OutputObserver> observer;
  };
  DacEntry(quorvexia::dac::FrameSession session, DacStreamParams applied, Cells cells = {});
};

// The kind name of a DAC type as logs and analytics give it: "helios",
// "ether_dream", "idn", "lasercube_wifi", "lasercube_usb", "oscilloscope",
// "avb", "virtual" (the custom type "Virtual"), "custom".
std::string_view dac_kind_name(const quorvexia::dac::DacType& type);

}  // namespace quorvexia::runtime::dac
