#include "dac/protocols/lasercube_network/backend.hpp"

namespace quorvexia::dac::lasercube_network {

LaserCubeNetworkBackend::LaserCubeNetworkBackend(AddressedDevice device, const Clock& clock,
                                                 TransportTimings timings)
    : device_(std::move(device)),
      caps_{device_.profile.max_udp_samples_per_packet, 1,
            device_.status.point_rate_max ? device_.status.point_rate_max : 30000, OutputModel::NetworkFifo},
      idle_state_(SharedTransportState::idle(device_.profile, clock)),
      clock_(&clock),
      timings_(timings) {}

Result<> LaserCubeNetworkBackend::connect() {
  if (transport_ && transport_->is_usable()) return {};
  transport_.reset();  // shuts a stale transport down first
  auto handle = TransportHandle::connect(device_, *clock_, timings_);
  if (!handle) return fail(handle.error().to_backend_error());
  transport_ = std::move(*handle);
  return {};
}

Result<> LaserCubeNetworkBackend::disconnect() {
  transport_.reset();
  return {};
}

bool LaserCubeNetworkBackend::device_stopped() const {
  return transport_ && transport_->state.lock()->output_lost;
}

bool LaserCubeNetworkBackend::is_connected() const { return transport_ && transport_->is_usable(); }

const BufferEstimator* LaserCubeNetworkBackend::estimator() const {
  return transport_ ? static_cast<const BufferEstimator*>(&transport_->state) : &idle_state_;
}

Result<> LaserCubeNetworkBackend::send_priority(PriorityCommand command) {
  if (!transport_->priority_sender.send(command))
    return fail(CommunicationError::worker_stopped().to_backend_error());
  return {};
}

Result<> LaserCubeNetworkBackend::stop() {
  if (!transport_) return {};
  return send_priority(PriorityCommand{PriorityCommand::Kind::Stop, false, transport_->new_generation()});
}

Result<> LaserCubeNetworkBackend::set_shutter(bool open) {
  if (!transport_) return {};
  const std::uint64_t g = open ? transport_->generation->load() : transport_->new_generation();
  return send_priority(PriorityCommand{PriorityCommand::Kind::SetOutput, open, g});
}

Result<WriteOutcome> LaserCubeNetworkBackend::try_write_points(std::uint32_t pps,
                                                               std::span<const LaserPoint> points) {
  if (!transport_) return fail(Error::disconnected("LaserCube network backend is not connected"));
  if (!transport_->is_usable()) return fail(Error::disconnected("LaserCube network communication timed out"));
  if (transport_->state.lock()->output_lost) {
    return fail(Error::disconnected("LaserCube network: device reports output OFF; arm again to resume"));
  }
  std::vector<Point> samples = transport_->pool->take();
  samples.reserve(points.size());
  for (const LaserPoint& p : points) samples.push_back(Point::from_laser_point(p));

  const std::uint64_t n = points.size();
  {
    auto s = transport_->state.lock();
    if (saturating_add(s->host_queue_len, n) > s->host_queue_capacity) {
      transport_->pool->give_back(std::move(samples));
      return WriteOutcome::WouldBlock;
    }
    s->host_queue_len += n;
  }
  TransportCommand command{std::move(samples), HostQueueReservation(transport_->state, n),
                           transport_->generation->load(), pps};
  auto sent = transport_->data_sender.try_send(std::move(command));
  if (!sent) {
    // The command is dropped here: its reservation gives the points back.
    if (sent.error().kind == engine::SendErrorKind::Disconnected) {
      return fail(CommunicationError::worker_stopped().to_backend_error());
    }
    transport_->pool->give_back(std::move(sent.error().value.points));
    return WriteOutcome::WouldBlock;
  }
  return WriteOutcome::Written;
}

}  // namespace quorvexia::dac::lasercube_network
