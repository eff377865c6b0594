#include "dac/protocols/idn/backend.hpp"

#include <algorithm>
#include <system_error>

#include "dac/protocols/axis.hpp"
#include "dac/protocols/io_backend_error.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::dac::idn {

namespace {

const engine::log::Logger& backend_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::idn::backend");
  return l;
}

constexpr std::size_t kCommandCapacity = 8;
constexpr std::size_t kStopChunkPoints = 10;

std::uint8_t to_u8_level(std::uint16_t c) {
  return static_cast<std::uint8_t>((std::uint32_t{c} * 255 + 32767) / 65535);
}

std::uint16_t scaled_level(std::uint16_t c, std::uint16_t intensity) {
  return static_cast<std::uint16_t>(std::uint32_t{c} * intensity / 65535);
}

void convert_into(std::span<const LaserPoint> points, PointChunk& chunk) {
  std::visit(
      [&](auto& out) {
        using P = typename std::decay_t<decltype(out)>::value_type;
        out.clear();
        out.reserve(points.size());
        for (const LaserPoint& p : points) {
          if constexpr (std::is_same_v<P, PointXyrgbi>) {
            out.push_back(to_xyrgbi(p));
          } else if constexpr (std::is_same_v<P, PointXyrgbHighRes>) {
            out.push_back(to_xyrgb_high_res(p));
          } else {
            out.push_back(to_extended(p));
          }
        }
      },
      chunk);
}

PointChunk dark_chunk(PointFormat format) {
  switch (format) {
    case PointFormat::XyrgbHighRes:
      return std::vector<PointXyrgbHighRes>(kStopChunkPoints);
    case PointFormat::Extended:
      return std::vector<PointExtended>(kStopChunkPoints);
    case PointFormat::Xyrgbi:
      break;
  }
  return std::vector<PointXyrgbi>(kStopChunkPoints);
}

struct WorkerInputs {
  std::unique_ptr<Stream> stream;
  engine::Receiver<WorkerCommand> commands;
  std::shared_ptr<std::atomic<bool>> connected;
  std::shared_ptr<ChunkBufferPool> pool;
  PointFormat format;
  const Clock* clock;
  IdnTimings timings;
};

class SenderWorker {
 public:
  explicit SenderWorker(WorkerInputs in) : in_(std::move(in)), pps_(in_.stream->scan_speed) {}

  void run() {
    while (pass()) {
    }
    in_.connected->store(false, std::memory_order_release);
    (void)in_.stream->close();
    queue_.clear();
  }

 private:
  // One turn of the loop; false ends the worker.
  bool pass() {
    if (!drain()) return false;
    if (queue_.empty()) return idle();
    return send_oldest();
  }

  bool drain() {
    while (true) {
      auto command = in_.commands.try_receive();
      if (!command) return command.error() != engine::RecvError::Disconnected;
      if (!handle_worker_command(std::move(*command), queue_, pps_, in_.format)) return false;
    }
  }

  bool liveness_checked_recently(Instant now) const {
    return last_check_ && misses_ == 0 && now - *last_check_ < in_.timings.liveness_interval;
  }

  // Counts a failed liveness check; false when that was one too many.
  bool miss(const char* what) {
    ++misses_;
    if (misses_ > in_.timings.max_misses) {
      backend_logger().warn("idn worker: {} consecutive {} misses{}; marking disconnected", misses_, what,
                            std::string_view(what) == "ping" ? " while idle" : "");
      return false;
    }
    return true;
  }

  bool idle() {
    auto command = in_.commands.receive_for(in_.timings.liveness_interval);
    if (command) return handle_worker_command(std::move(*command), queue_, pps_, in_.format);
    if (command.error() == engine::RecvError::Disconnected) return false;

    Stream& stream = *in_.stream;
    const Instant now = in_.clock->now();
    const auto last_packet = stream.last_packet_at();
    if ((last_packet && now - *last_packet >= in_.timings.liveness_interval) ||
        (!last_packet && stream.frames_sent() > 0)) {
      if (!stream.send_keepalive()) return false;
    }
    if (liveness_checked_recently(in_.clock->now())) return true;
    const Instant before = in_.clock->now();
    const bool answered = stream.ping(in_.timings.ping_timeout).has_value();
    last_check_ = before;
    if (answered) {
      misses_ = 0;
      return true;
    }
    return miss("ping");
  }

  bool send_oldest() {
    QueuedChunk chunk = std::move(queue_.front());
    queue_.pop_front();
    backend_logger().trace("idn worker: sending {} pts, {} queued behind", chunk_size(chunk.points),
                           queue_.size());
    pps_ = chunk.pps;
    Stream& stream = *in_.stream;
    stream.scan_speed = chunk.pps;
    const Instant now = in_.clock->now();
    if (liveness_checked_recently(now)) {
      if (!stream.write_frame(chunk.points)) return false;
    } else {
      const bool acknowledged = stream.write_frame_with_ack(chunk.points, in_.timings.ack_timeout);
      last_check_ = now;
      if (acknowledged) {
        misses_ = 0;
      } else {
        backend_logger().debug("idn worker: liveness ACK miss {}/{}", misses_ + 1,
                               in_.timings.max_misses + 1);
        if (!miss("ACK")) return false;
      }
    }
    in_.pool->give_back(std::move(chunk.points));
    return true;
  }

  WorkerInputs in_;
  std::deque<QueuedChunk> queue_;
  std::uint32_t pps_;
  std::optional<Instant> last_check_;
  std::uint32_t misses_ = 0;
};

}  // namespace

PointChunk ChunkBufferPool::take(PointFormat format) {
  switch (format) {
    case PointFormat::XyrgbHighRes:
      return high_res.take();
    case PointFormat::Extended:
      return extended.take();
    case PointFormat::Xyrgbi:
      break;
  }
  return xyrgbi.take();
}

void ChunkBufferPool::give_back(PointChunk chunk) {
  std::visit(
      [this](auto& v) {
        using P = typename std::decay_t<decltype(v)>::value_type;
        if constexpr (std::is_same_v<P, PointXyrgbi>) {
          xyrgbi.give_back(std::move(v));
        } else if constexpr (std::is_same_v<P, PointXyrgbHighRes>) {
          high_res.give_back(std::move(v));
        } else {
          extended.give_back(std::move(v));
        }
      },
      chunk);
}

bool handle_worker_command(WorkerCommand command, std::deque<QueuedChunk>& queue, std::uint32_t pps,
                           PointFormat format) {
  if (auto* chunk = std::get_if<QueuedChunk>(&command)) {
    queue.push_back(std::move(*chunk));
    return true;
  }
  if (std::holds_alternative<WorkerStop>(command)) {
    queue.clear();
    queue.push_back(QueuedChunk{dark_chunk(format), pps});
    return true;
  }
  return false;
}

PointXyrgbi to_xyrgbi(const LaserPoint& p) {
  return PointXyrgbi{wire::inverted_axis(p.x), wire::inverted_axis(p.y), to_u8_level(p.r),
                     to_u8_level(p.g),         to_u8_level(p.b),         to_u8_level(p.intensity)};
}

PointXyrgbHighRes to_xyrgb_high_res(const LaserPoint& p) {
  return PointXyrgbHighRes{wire::inverted_axis(p.x), wire::inverted_axis(p.y), scaled_level(p.r, p.intensity),
                           scaled_level(p.g, p.intensity), scaled_level(p.b, p.intensity)};
}

PointExtended to_extended(const LaserPoint& p) {
  PointExtended out;
  out.x = wire::inverted_axis(p.x);
  out.y = wire::inverted_axis(p.y);
  out.r = p.r;
  out.g = p.g;
  out.b = p.b;
  out.i = p.intensity;
  return out;
}

IdnBackend::IdnBackend(ServerInfo server, ServiceInfo service, const Clock& clock, IdnTimings timings)
    : server_(std::move(server)),
      service_(std::move(service)),
      clock_(&clock),
      timings_(timings),
      estimator_(clock.now()),
      buffer_pool_(std::make_shared<ChunkBufferPool>()) {}

IdnBackend::~IdnBackend() { (void)disconnect(); }

bool IdnBackend::is_connected() const {
  return runtime_ && runtime_->connected->load(std::memory_order_acquire);
}

Result<> IdnBackend::connect() {
  if (runtime_) return {};
  auto stream = Stream::connect_with_group(server_, service_.service_id, 0, *clock_);
  if (!stream) return fail(io_backend_error(stream.error()));
  (*stream)->service_mode = ServiceMode::Continuous;
  (*stream)->point_format = point_format;

  bool answered = false;
  for (std::uint32_t attempt = 0; attempt < timings_.connect_ping_attempts && !answered; ++attempt) {
    auto ping = (*stream)->ping(timings_.connect_ping_timeout);
    answered = ping.has_value();
    if (!answered)
      backend_logger().debug("idn connect: ping attempt {} failed: {}", attempt, ping.error().message());
  }
  if (!answered) {
    stream->reset();
    return fail(Error::disconnected("IDN server did not respond to ping at connect"));
  }
  estimator_ = SoftwareDecayEstimator(clock_->now());

  auto [tx, rx] = engine::make_channel<WorkerCommand>(kCommandCapacity);
  auto connected = std::make_shared<std::atomic<bool>>(true);
  WorkerInputs inputs{std::move(*stream), std::move(rx), connected, buffer_pool_,
                      point_format,       clock_,        timings_};
  try {
    std::jthread thread = engine::spawn_realtime(
        "idn-sender", [inputs = std::move(inputs)]() mutable { SenderWorker(std::move(inputs)).run(); });
    runtime_.emplace(WorkerRuntime{std::move(tx), std::move(connected), std::move(thread)});
  } catch (const std::system_error& e) {
    return fail(Error::Backend{e.what(), e.code()});
  }
  return {};
}

void IdnBackend::send_waiting(WorkerCommand command) {
  if (runtime_) (void)runtime_->commands.send(std::move(command));
}

Result<> IdnBackend::disconnect() {
  if (runtime_) {
    send_waiting(WorkerShutdown{});
    if (runtime_->thread.joinable()) runtime_->thread.join();
    runtime_.reset();
  }
  estimator_ = SoftwareDecayEstimator(clock_->now());
  return {};
}

Result<> IdnBackend::stop() {
  send_waiting(WorkerStop{});
  estimator_ = SoftwareDecayEstimator(clock_->now());
  return {};
}

Result<> IdnBackend::set_shutter(bool open) {
  if (open) return {};
  return stop();
}

Result<WriteOutcome> IdnBackend::try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) {
  if (!runtime_) return fail(Error::disconnected("Not connected"));
  if (!runtime_->connected->load(std::memory_order_acquire)) {
    return fail(Error::disconnected("IDN sender thread disconnected"));
  }
  const std::uint32_t rate = std::clamp(pps, std::max<std::uint32_t>(caps_.pps_min, 1), caps_.pps_max);
  PointChunk chunk = buffer_pool_->take(point_format);
  convert_into(points, chunk);
  auto sent = runtime_->commands.try_send(QueuedChunk{std::move(chunk), rate});
  if (!sent) {
    if (sent.error().kind == engine::SendErrorKind::Disconnected) {
      return fail(Error::disconnected("IDN sender thread disconnected"));
    }
    backend_logger().debug("idn worker queue full, back-pressuring scheduler");
    buffer_pool_->give_back(std::move(std::get<QueuedChunk>(sent.error().value).points));
    return WriteOutcome::WouldBlock;
  }
  estimator_.record_send(clock_->now(), points.size(), pps);
  return WriteOutcome::Written;
}

}  // namespace quorvexia::dac::idn
