// IdnBackend: the driver of one laser-projector service of one IDN server,
// fed by the timed UDP output model. try_write_points converts each short
// run into the stream's point format and queues it, without waiting, for
// the IDN sender worker: the thread that owns the Stream, sends each run as
// one IDN frame, keeps the connection alive while idle and asks for an
// acknowledgement at most every half second. Four missed acknowledgements
// or pings mark the backend disconnected.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "dac/backend/backend.hpp"
#include "dac/protocols/idn/stream.hpp"
#include "dac/protocols/vector_pool.hpp"
#include "engine/util/channel.hpp"

namespace quorvexia::dac::idn {

// The worker's timing; the defaults are the protocol's, tests stretch them.
struct IdnTimings {
  Duration connect_ping_timeout = std::chrono::milliseconds(300);
  std::uint32_t connect_ping_attempts = 3;
  Duration ack_timeout = std::chrono::milliseconds(100);
  Duration ping_timeout = std::chrono::milliseconds(100);
  // At most one acknowledgement request, keepalive and idle ping per interval.
  Duration liveness_interval = std::chrono::milliseconds(500);
  // Consecutive misses tolerated; one more ends the worker.
  std::uint32_t max_misses = 3;
};

// Spare point vectors, one pool of 16 per point format.
struct ChunkBufferPool {
  VectorPool<PointXyrgbi> xyrgbi{16};
  VectorPool<PointXyrgbHighRes> high_res{16};
  VectorPool<PointExtended> extended{16};

  PointChunk take(PointFormat format);
  void give_back(PointChunk chunk);
};

struct QueuedChunk {
  PointChunk points;
  std::uint32_t pps = 0;
};

struct WorkerStop {};
struct WorkerShutdown {};
// Chunk: send these points; Stop: drop everything queued and blank; Shutdown: end.
using WorkerCommand = std::variant<QueuedChunk, WorkerStop, WorkerShutdown>;

// The worker's reaction to one command: false means it must end. Stop
// empties the queue and queues one dark chunk of 10 zero points in `format`
// at `pps` (sent padded to 20).
bool handle_worker_command(WorkerCommand command, std::deque<QueuedChunk>& queue, std::uint32_t pps,
                           PointFormat format);

// One LaserPoint in each point format.
PointXyrgbi to_xyrgbi(const LaserPoint& p);
PointXyrgbHighRes to_xyrgb_high_res(const LaserPoint& p);
PointExtended to_extended(const LaserPoint& p);

class IdnBackend final : public FifoBackend {
 public:
  IdnBackend(ServerInfo server, ServiceInfo service, const Clock& clock = system_clock(),
             IdnTimings timings = {});
  ~IdnBackend() override;

  DacType dac_type() const override { return DacFamily::Idn; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override;
  Result<> disconnect() override;
  bool is_connected() const override;
  // Empties the worker's queue; the worker then sends one dark frame.
  Result<> stop() override;
  // Closing does what stop does, so queued light is never played after a
  // disarm; opening needs nothing.
  Result<> set_shutter(bool open) override;

  Result<WriteOutcome> try_write_points(std::uint32_t pps, std::span<const LaserPoint> points) override;
  const BufferEstimator* estimator() const override { return &estimator_; }

  PointFormat point_format = PointFormat::Xyrgbi;

 private:
  struct WorkerRuntime {
    engine::Sender<WorkerCommand> commands;
    std::shared_ptr<std::atomic<bool>> connected;
    std::jthread thread;
  };

  // Sends a command, waiting while the channel is full; a closed channel is ignored.
  void send_waiting(WorkerCommand command);

  std::optional<WorkerRuntime> runtime_;
  ServerInfo server_;
  ServiceInfo service_;
  const Clock* clock_;
  IdnTimings timings_;
  SoftwareDecayEstimator estimator_;
  DacCapabilities caps_{179, 1, 100000, OutputModel::UdpTimed};
  std::shared_ptr<ChunkBufferPool> buffer_pool_;
};

}  // namespace quorvexia::dac::idn
