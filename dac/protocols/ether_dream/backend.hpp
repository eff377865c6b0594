// EtherDreamBackend: the FIFO driver of an Ether Dream, fed by the network
// FIFO output model. Each write appends a batch to the device's ring or
// answers WouldBlock; around it the driver prepares and begins playback,
// follows rate changes, waits out warm-up and cool-down, and estimates the
// ring's fullness between responses.
//
// An emergency stop is never cleared behind the user's back: while it lasts
// only pings go out; an armed write fails (so the session reports the DAC
// lost and comes back disarmed), a disarmed one is taken without being
// sent. The clear goes out once, when the user arms.
//
// Nothing is written into a full ring: the room is what the newest status
// leaves free. While the ring is playing, a new status is asked once the
// device could have played the missing room; after a refused write nothing
// more is sent until a fresh status tells the fullness.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dac/backend/backend.hpp"
#include "dac/net/socket_address.hpp"
#include "dac/protocols/ether_dream/stream.hpp"

namespace quorvexia::dac::ether_dream {

// Known firmware builds; the driver uses the build string and the id only.
struct FirmwareProfile {
  std::string_view build;
  std::string_view id;
  std::uint8_t model = 0;
  std::uint32_t max_rate = 0;
  std::uint16_t hardware_revision = 0;
  std::uint16_t software_revision = 0;
  std::uint16_t advertised_capacity = 0;
  std::uint16_t ring_points = 0;
  std::uint16_t idle_playback_flags = 0;
  std::string_view note;

  static std::span<const FirmwareProfile> all();
  static const FirmwareProfile* find(std::string_view build);
};

// The rate a write plays at: the requested one (a 16th of the maximum for
// 0), kept within 1 ... max.
std::uint32_t effective_rate(std::uint32_t requested, std::uint32_t max_rate);
// The ring level that starts playback: 10 ms of points at `rate`, at least
// 16, at most half the ring (and never above 1700).
std::uint64_t min_begin_fill(std::uint64_t capacity, std::uint32_t rate);

// The ring estimate from the latest status: a playing device drains at its
// rate (a prepared one at the caller's) from the moment the status was asked for.
class DacRateEstimator final : public BufferEstimator {
 public:
  std::optional<Instant> status_time;
  std::uint64_t fullness = 0;
  bool playing = false;
  std::uint32_t rate = 0;

  std::uint64_t estimated_fullness(Instant now, std::uint32_t pps) const override;
  void clear() { *this = DacRateEstimator{}; }
};

class EtherDreamBackend final : public FifoBackend {
 public:
  // Not connected; `broadcast` supplies the device's figures (a default
  // record of 1799 points and 100000 pps without one).
  EtherDreamBackend(std::optional<BroadcastInfo> broadcast, net::SocketAddress address,
                    const Clock& clock = system_clock());

  DacType dac_type() const override { return DacFamily::EtherDream; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override;
  Result<> disconnect() override;
  bool is_connected() const override { return stream_ != nullptr; }
  Result<> stop() override;
  // Closing stops playback at once (the ring's queued light is not
  // played); opening clears an emergency stop, once per arm.
  Result<> set_shutter(bool open) override;
  // An emergency stop in the light engine or in the playback flags.
  bool device_stopped() const override;

  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override;
  const BufferEstimator* estimator() const override { return &estimator_; }
  // 80 % of the ring.
  std::optional<std::uint64_t> target_buffer_ceiling() const override;

  const std::optional<std::string>& firmware_version() const { return firmware_version_; }

 private:
  Result<std::unique_ptr<Stream>> open_stream();
  void refresh_estimator();
  // Drops the connection and reports the failure as a backend error.
  Error drop(const CommunicationError& e);
  // One ping, at most every 100 ms.
  Result<> limited_ping(Instant now);
  Result<WriteOutcome> write_in_emergency_stop(Instant now, std::uint64_t n, std::uint32_t rate);
  // Closes the connection, remembering whether the device was stopped.
  void close_stream();
  // Points the newest status leaves free.
  std::uint64_t room(std::uint64_t capacity) const;
  // Whether the device could have played `missing` points since the newest status.
  bool status_due(Instant now, std::uint64_t missing, std::uint32_t rate) const;
  // Asks for a fresh status; a failure closes the connection.
  Result<> ask_status();

  std::unique_ptr<Stream> stream_;
  std::optional<std::string> firmware_version_;
  std::optional<BroadcastInfo> broadcast_;
  std::optional<Instant> last_response_at_;
  std::optional<Instant> last_ping_at_;
  DacRateEstimator estimator_;
  net::SocketAddress address_;
  DacCapabilities caps_;
  std::uint32_t begin_rate_ = 0;
  bool version_query_disabled_ = false;
  const Clock* clock_;
  // Whether the session wants light: the last set_shutter call.
  bool shutter_open_ = false;
  // An arm may clear an emergency stop once; a disarm allows the next.
  bool clear_allowed_ = true;
  // The stuck warning is given once per emergency stop.
  bool estop_warned_ = false;
  // Whether the status before the connection was lost showed a stop.
  bool stopped_when_lost_ = false;
  // A write was refused: the next call asks for a status before any data.
  bool status_owed_ = false;
};

}  // namespace quorvexia::dac::ether_dream
