#include "dac/protocols/ether_dream/backend.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::dac::ether_dream {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& ed_backend_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::ether_dream::backend");
  return l;
}

const engine::log::Logger& ed_write_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::ether_dream::dac::stream");
  return l;
}

constexpr Duration kConnectBudget = 5s;
constexpr Duration kPingInterval = 100ms;
// A full ring's status is asked again no sooner than this.
constexpr Duration kMinStatusWait = 1ms;
constexpr const char* kInEmergencyStop = "Ether Dream in emergency stop - check hardware interlock";

constexpr std::array<FirmwareProfile, 4> kProfiles = {{
    {"sim-ed1-tolvek", "ed1-tolvek", 1, 100000, 0, 2, 1799, 1799, 0x0000,
     "Figures from the firmware's source: a buffer of 1800 slots of which the broadcast advertises 1799. A "
     "simulator reports a synthetic build string; the board revision is assumed 0."},
    {"r331-ed4bef5", "ed2-r331", 2, 100000, 10, 2, 3899, 3899, 0x5F31,
     "Measured on hardware: the ring holds exactly the advertised 3899 points; a full ring answers a further "
     "write with a NAK for an invalid command and unchanged fullness, never with a NAK for a full buffer; "
     "the "
     "version reply is 32 raw bytes; a rate above the maximum is refused after only the command byte is "
     "consumed, so its argument bytes are read as further commands; a rate of 0 stops the firmware until it "
     "is "
     "power-cycled; the upper byte of the playback flags changes between power cycles (0x5F, later 0x77); "
     "all "
     "TCP clients share one playback state."},
    {"sim-ed3", "ed3", 3, 100000, 10, 2, 4095, 4095, 0x5F31,
     "Copy of ED2 r331 with a guessed 4095-point buffer. No hardware probed."},
    {"sim-ed4", "ed4", 4, 100000, 10, 2, 8191, 8191, 0x5F31,
     "Copy of ED2 r331 with a guessed 8191-point buffer. No hardware probed."},
}};

BroadcastInfo default_record() {
  BroadcastInfo record;
  record.buffer_capacity = kDefaultCapacity;
  record.max_point_rate = kDefaultMaxRate;
  return record;
}

DacCapabilities caps_from(std::uint16_t capacity, std::uint32_t max_rate) {
  return DacCapabilities{capacity ? capacity : kDefaultCapacity, 1, max_rate ? max_rate : kDefaultMaxRate,
                         OutputModel::NetworkFifo};
}

bool shows_stop(const DeviceStatus& s) {
  return s.light_engine == LightEngine::EmergencyStop || (s.playback_flags & playback_flag::EmergencyStop) != 0;
}

Error backend_error(const CommunicationError& e) {
  Error::Backend out{e.message(), {}};
  if (const auto* io = std::get_if<net::IoError>(&e.error)) out.code = io->code;
  return out;
}

}  // namespace

std::uint32_t effective_rate(std::uint32_t requested, std::uint32_t max_rate) {
  const std::uint32_t rate = requested ? requested : max_rate / 16;
  return std::max<std::uint32_t>(std::min(rate, max_rate), 1);
}

std::uint64_t min_begin_fill(std::uint64_t capacity, std::uint32_t rate) {
  const std::uint64_t half = std::max<std::uint64_t>(std::min<std::uint64_t>(capacity / 2, 1700), 1);
  return std::clamp<std::uint64_t>(rate / 100, std::min<std::uint64_t>(16, half), half);
}

std::span<const FirmwareProfile> FirmwareProfile::all() { return kProfiles; }

const FirmwareProfile* FirmwareProfile::find(std::string_view build) {
  for (const FirmwareProfile& p : kProfiles) {
    if (p.build == build) return &p;
  }
  return nullptr;
}

std::uint64_t DacRateEstimator::estimated_fullness(Instant now, std::uint32_t pps) const {
  if (!status_time) return 0;
  if (!playing) return fullness;
  const double seconds = now > *status_time ? to_seconds(now - *status_time) : 0.0;
  const auto drained =
      engine::saturating_cast<std::uint64_t>(static_cast<double>(rate ? rate : pps) * seconds);
  return fullness > drained ? fullness - drained : 0;
}

EtherDreamBackend::EtherDreamBackend(std::optional<BroadcastInfo> broadcast, net::SocketAddress address,
                                     const Clock& clock)
    : broadcast_(broadcast), address_(address), clock_(&clock) {
  const BroadcastInfo record = broadcast_.value_or(default_record());
  caps_ = caps_from(record.buffer_capacity, record.max_point_rate);
}

Result<std::unique_ptr<Stream>> EtherDreamBackend::open_stream() {
  auto stream =
      Stream::connect_inner(broadcast_.value_or(default_record()), address_, kConnectBudget, *clock_);
  if (!stream) return fail(backend_error(stream.error()));
  return std::move(*stream);
}

Result<> EtherDreamBackend::connect() {
  auto stream = open_stream();
  if (!stream) return fail(std::move(stream.error()));
  estimator_.clear();
  begin_rate_ = 0;
  last_ping_at_.reset();
  firmware_version_.reset();
  status_owed_ = false;
  if (!version_query_disabled_) {
    auto version = (*stream)->query_version();
    if (!version) {
      ed_backend_logger().debug("Ether Dream 'v' failed ({}); reconnecting without it",
                                version.error().message());
      version_query_disabled_ = true;
      stream->reset();
      stream = open_stream();
      if (!stream) return fail(std::move(stream.error()));
    } else if (!*version) {
      ed_backend_logger().debug("Ether Dream firmware NAKed 'v'");
      version_query_disabled_ = true;
    } else {
      if (const FirmwareProfile* row = FirmwareProfile::find(**version)) {
        ed_backend_logger().info("Ether Dream firmware {} ({})", **version, row->id);
      } else {
        ed_backend_logger().info("Ether Dream firmware {}", **version);
      }
      firmware_version_ = std::move(*version);
    }
  }
  caps_ = caps_from((*stream)->capacity(), (*stream)->max_point_rate());
  last_response_at_ = (*stream)->last_received();
  stream_ = std::move(*stream);
  return {};
}

Result<> EtherDreamBackend::disconnect() {
  if (stream_ && stream_->status().playback != Playback::Idle) {
    stream_->clear();
    stream_->queue(QueuedCommand{CommandKind::Stop});
    (void)stream_->submit();
  }
  close_stream();
  return {};
}

void EtherDreamBackend::close_stream() {
  stopped_when_lost_ = stream_ && shows_stop(stream_->status());
  stream_.reset();
}

bool EtherDreamBackend::device_stopped() const {
  return stream_ ? shows_stop(stream_->status()) : stopped_when_lost_;
}

void EtherDreamBackend::refresh_estimator() {
  const DeviceStatus& s = stream_->status();
  estimator_.status_time = stream_->last_sent();
  estimator_.playing = s.playback != Playback::Idle;
  estimator_.fullness = estimator_.playing ? s.buffer_fullness : 0;
  estimator_.rate = s.playback == Playback::Playing ? s.point_rate : 0;
}

Error EtherDreamBackend::drop(const CommunicationError& e) {
  close_stream();
  return backend_error(e);
}

Result<> EtherDreamBackend::stop() {
  // An idle ring has nothing to stop (the shutter's close usually stopped
  // it already); the device would only refuse the command.
  if (!stream_ || stream_->status().playback == Playback::Idle) return {};
  stream_->clear();
  stream_->queue(QueuedCommand{CommandKind::Stop});
  auto sent = stream_->submit();
  if (!sent && !sent.error().is_nak(ResponseError::Kind::NakInvalid)) return fail(drop(sent.error()));
  refresh_estimator();
  last_response_at_ = stream_->last_received();
  return {};
}

Result<> EtherDreamBackend::set_shutter(bool open) {
  shutter_open_ = open;
  if (!open) {
    clear_allowed_ = true;
    // Disarming stops the ring at once: up to a ring's worth of queued
    // light would otherwise still be played.
    if (!stream_ || stream_->status().playback == Playback::Idle ||
        stream_->status().light_engine == LightEngine::EmergencyStop) {
      return {};
    }
    stream_->clear();
    stream_->queue(QueuedCommand{CommandKind::Stop});
    auto sent = stream_->submit();
    if (!sent && !sent.error().is_any_nak()) return fail(drop(sent.error()));
    last_response_at_ = stream_->last_received();
    refresh_estimator();
    return {};
  }
  if (!stream_) return {};
  if (!shows_stop(stream_->status())) {
    clear_allowed_ = false;
    return {};
  }
  if (!clear_allowed_) return fail(Error::disconnected(kInEmergencyStop));
  clear_allowed_ = false;
  stream_->clear();
  stream_->queue(QueuedCommand{CommandKind::ClearEmergencyStop});
  if (auto cleared = stream_->submit(); !cleared && !cleared.error().is_any_nak()) {
    return fail(drop(cleared.error()));
  }
  stream_->queue(QueuedCommand{CommandKind::Ping});
  if (auto pinged = stream_->submit(); !pinged) return fail(drop(pinged.error()));
  last_response_at_ = stream_->last_received();
  refresh_estimator();
  if (shows_stop(stream_->status())) {
    ed_backend_logger().warn("Ether Dream still in emergency stop after clear - check hardware interlock");
    return fail(Error::disconnected(kInEmergencyStop));
  }
  estop_warned_ = false;
  return {};
}

std::optional<std::uint64_t> EtherDreamBackend::target_buffer_ceiling() const {
  const std::uint64_t capacity =
      stream_ ? (stream_->capacity() ? stream_->capacity() : kDefaultCapacity) : caps_.max_points_per_chunk;
  return capacity * 20 / 25;
}

Result<> EtherDreamBackend::limited_ping(Instant now) {
  if (last_ping_at_ && now - *last_ping_at_ < kPingInterval) return {};
  last_ping_at_ = now;
  stream_->clear();
  stream_->queue(QueuedCommand{CommandKind::Ping});
  if (auto pinged = stream_->submit(); !pinged) return fail(drop(pinged.error()));
  last_response_at_ = stream_->last_received();
  return {};
}

Result<WriteOutcome> EtherDreamBackend::write_in_emergency_stop(Instant now, std::uint64_t n,
                                                                std::uint32_t rate) {
  if (!estop_warned_) {
    ed_backend_logger().warn("Ether Dream stuck in emergency stop - check hardware interlock");
    estop_warned_ = true;
  }
  if (shutter_open_) {
    close_stream();
    return fail(Error::disconnected(kInEmergencyStop));
  }
  if (auto pinged = limited_ping(now); !pinged) return fail(std::move(pinged.error()));
  if (stream_->status().light_engine != LightEngine::EmergencyStop) return WriteOutcome::WouldBlock;
  // Blank points while disarmed: taken, not sent, and counted as if played
  // so the output model keeps its pace instead of spinning.
  const std::uint64_t capacity = stream_->capacity() ? stream_->capacity() : kDefaultCapacity;
  const std::uint64_t level = estimator_.estimated_fullness(now, rate);
  estimator_.status_time = now;
  estimator_.fullness = std::min(level + n, capacity);
  estimator_.playing = true;
  estimator_.rate = rate;
  return WriteOutcome::Written;
}

Result<> EtherDreamBackend::ask_status() {
  stream_->clear();
  stream_->queue(QueuedCommand{CommandKind::Ping});
  if (auto pinged = stream_->submit(); !pinged) return fail(drop(pinged.error()));
  last_response_at_ = stream_->last_received();
  refresh_estimator();
  return {};
}

std::uint64_t EtherDreamBackend::room(std::uint64_t capacity) const {
  return capacity - std::min<std::uint64_t>(stream_->status().buffer_fullness, capacity);
}

bool EtherDreamBackend::status_due(Instant now, std::uint64_t missing, std::uint32_t rate) const {
  if (!last_response_at_) return true;
  const DeviceStatus& s = stream_->status();
  const std::uint32_t q = s.point_rate ? s.point_rate : (begin_rate_ ? begin_rate_ : rate);
  const Duration drain = from_seconds(static_cast<double>(missing) / std::max<double>(q, 1.0));
  return now - *last_response_at_ >= std::max(kMinStatusWait, drain);
}

Result<WriteOutcome> EtherDreamBackend::try_write_points(std::uint32_t pps,
                                                         std::span<const LaserPoint> points) {
  if (!stream_) return fail(Error::disconnected("Not connected"));
  if (points.empty()) return WriteOutcome::WouldBlock;
  const Instant now = clock_->now();
  const std::uint64_t n = points.size();

  const std::uint64_t capacity = stream_->capacity() ? stream_->capacity() : kDefaultCapacity;
  const std::uint32_t max_rate = stream_->max_point_rate() ? stream_->max_point_rate() : kDefaultMaxRate;
  const std::uint32_t rate = effective_rate(pps, max_rate);
  const std::uint64_t begin_fill = min_begin_fill(capacity, rate);

  if (status_owed_) {
    status_owed_ = false;
    if (auto asked = ask_status(); !asked) return fail(std::move(asked.error()));
  }

  switch (stream_->status().light_engine) {
    case LightEngine::Warmup:
    case LightEngine::Cooldown:
      if (auto pinged = limited_ping(now); !pinged) return fail(std::move(pinged.error()));
      return WriteOutcome::WouldBlock;
    case LightEngine::EmergencyStop:
      return write_in_emergency_stop(now, n, rate);
    case LightEngine::Ready:
      estop_warned_ = false;
      break;
  }

  const Instant started = clock_->now();
  bool reprepared = false;
  bool asked = false;
  // Nothing written: begins a prepared ring, or tells whether a playing one
  // asks for a new status (then true: look again).
  auto no_room = [&]() -> Result<bool> {
    const DeviceStatus& s = stream_->status();
    if (s.playback == Playback::Prepared && s.buffer_fullness > 0) {
      stream_->begin(0, rate);
      auto begun = stream_->submit();
      if (!begun && !begun.error().is_any_nak()) return fail(drop(begun.error()));
      last_response_at_ = stream_->last_received();
      begin_rate_ = rate;
      refresh_estimator();
    } else if (s.playback == Playback::Playing && n <= capacity && !asked &&
               status_due(now, n - std::min(n, room(capacity)), rate)) {
      // The ring frees room only as the device plays it: a status after
      // the time that takes shows whether it did.
      asked = true;
      if (auto fresh = ask_status(); !fresh) return fail(std::move(fresh.error()));
      return true;
    }
    return false;
  };

  while (true) {
    const DeviceStatus& status = stream_->status();
    bool fits = false;
    if (status.playback == Playback::Idle) {
      stream_->clear();
      stream_->queue(QueuedCommand{CommandKind::Prepare});
      auto prepared = stream_->submit();
      if (!prepared) {
        if (!prepared.error().is_any_nak()) return fail(drop(prepared.error()));
        last_response_at_ = stream_->last_received();
        refresh_estimator();
        return WriteOutcome::WouldBlock;
      }
      last_response_at_ = stream_->last_received();
      fits = n <= capacity;
    } else {
      fits = n <= room(capacity);
    }
    if (!fits) {
      auto again = no_room();
      if (!again) return fail(std::move(again.error()));
      if (*again) continue;
      return WriteOutcome::WouldBlock;
    }

    const Playback before = stream_->status().playback;
    stream_->clear();
    std::size_t kept = points.size();
    if (kept > kMaxDataPoints) {
      ed_write_logger().warn("Ether Dream: data chunk of {} points exceeds {}, truncating", kept,
                             kMaxDataPoints);
      kept = kMaxDataPoints;
    }
    auto& wire_points = stream_->points();
    wire_points.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) wire_points.push_back(WirePoint::from_laser_point(points[i]));
    stream_->queue(QueuedCommand{CommandKind::Data, 0, 0, 0, kept});
    if (before == Playback::Playing && stream_->status().point_rate != rate) {
      stream_->queue(QueuedCommand{CommandKind::Update, rate, 0});
    }
    auto written = stream_->submit();
    if (!written) {
      const CommunicationError& e = written.error();
      const ResponseError* nak = e.response();
      const bool update_refused =
          nak && nak->is_nak() && nak->response.command == command_byte(CommandKind::Update);
      if (!update_refused) {
        if (e.is_nak(ResponseError::Kind::NakStopCondition)) {
          if (stream_->status().light_engine == LightEngine::Ready) return fail(drop(e));
          last_response_at_ = stream_->last_received();
          refresh_estimator();
          return WriteOutcome::WouldBlock;
        }
        if (e.is_nak(ResponseError::Kind::NakFull) || e.is_nak(ResponseError::Kind::NakInvalid)) {
          last_response_at_ = stream_->last_received();
          if (stream_->status().playback == Playback::Idle && !reprepared) {
            reprepared = true;
            continue;
          }
          // Whether the refused command wrote part of its points is not
          // known: only a fresh status tells the fullness.
          status_owed_ = true;
          refresh_estimator();
          return WriteOutcome::WouldBlock;
        }
        return fail(drop(e));
      }
    }
    if (stream_->status().playback == Playback::Idle && !reprepared) {
      reprepared = true;
      continue;
    }
    if (stream_->status().playback == Playback::Prepared && stream_->status().buffer_fullness >= begin_fill) {
      stream_->begin(0, rate);
      auto begun = stream_->submit();
      if (!begun) {
        const CommunicationError& e = begun.error();
        const bool absorbed = e.is_nak(ResponseError::Kind::NakInvalid) ||
                              (e.is_nak(ResponseError::Kind::NakStopCondition) &&
                               stream_->status().light_engine != LightEngine::Ready);
        if (!absorbed) return fail(drop(e));
      }
      if (stream_->status().playback == Playback::Idle && !reprepared) {
        ed_backend_logger().debug("Ether Dream begin did not start playback; re-preparing");
        reprepared = true;
        continue;
      }
    }
    const DeviceStatus& after = stream_->status();
    ed_backend_logger().trace("ED write n={} rtt={} full={} playback={} flags={} count={}", kept,
                              duration_text(clock_->now() - started), after.buffer_fullness,
                              playback_name(after.playback), after.playback_flags, after.point_count);
    last_response_at_ = stream_->last_received();
    begin_rate_ = rate;
    refresh_estimator();
    return WriteOutcome::Written;
  }
}

}  // namespace quorvexia::dac::ether_dream
