#include "dac/receiver/server.hpp"

#include <algorithm>

#include "dac/protocols/idn/wire.hpp"
#include "dac/receiver/packet_builder.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::dac::receiver {

namespace {

const engine::log::Logger& server_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::receiver::server");
  return l;
}

namespace cmd = idn::cmd;

// The refusal code of an acknowledgement: all sessions are occupied.
constexpr std::int8_t kOccupied = -20;
constexpr std::uint32_t kParameterValue = 0x12345678;
// Refused senders are noted (and reported) once each, up to this many.
constexpr std::size_t kMaxRefusedNoted = 64;

}  // namespace

ServerHandle::ServerHandle(net::SocketAddress local, std::shared_ptr<std::atomic<bool>> running,
                           std::jthread thread)
    : local_(local), running_(std::move(running)), thread_(std::move(thread)) {}

ServerHandle::~ServerHandle() {
  if (running_) running_->store(false, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
}

IdnServer::IdnServer(ServerConfig config, std::unique_ptr<ServerBehavior> behavior, net::UdpSocket socket,
                     net::SocketAddress local, const Clock& clock)
    : behavior_(std::move(behavior)),
      config_(std::move(config)),
      socket_(std::move(socket)),
      local_(local),
      running_(std::make_shared<std::atomic<bool>>(true)),
      clock_(&clock),
      buffer_(65535) {}

IdnServer::IdnServer(IdnServer&&) noexcept = default;
IdnServer& IdnServer::operator=(IdnServer&&) noexcept = default;
IdnServer::~IdnServer() = default;

net::IoResult<IdnServer> IdnServer::make(ServerConfig config, std::unique_ptr<ServerBehavior> behavior,
                                         const Clock& clock) {
  auto socket = net::UdpSocket::bind(config.bind_address);
  if (!socket) return std::unexpected(std::move(socket.error()));
  if (auto r = socket->set_read_timeout(config.read_timeout); !r)
    return std::unexpected(std::move(r.error()));
  auto local = socket->local_address();
  if (!local) return std::unexpected(std::move(local.error()));
  server_logger().info("IDN receiver listening on {}", local->to_string());
  return IdnServer(std::move(config), std::move(behavior), std::move(*socket), *local, clock);
}

net::IoResult<ServerHandle> IdnServer::spawn(ServerConfig config, std::unique_ptr<ServerBehavior> behavior,
                                             const Clock& clock) {
  auto server = make(std::move(config), std::move(behavior), clock);
  if (!server) return std::unexpected(std::move(server.error()));
  return spawn(std::move(*server));
}

ServerHandle IdnServer::spawn(IdnServer server) {
  const net::SocketAddress local = server.local_;
  auto running = server.running_;
  auto owned = std::make_unique<IdnServer>(std::move(server));
  std::jthread thread = engine::spawn_named("idn-receiver", [owned = std::move(owned)] { owned->run(); });
  return ServerHandle(local, std::move(running), std::move(thread));
}

void IdnServer::run() {
  while (running_->load(std::memory_order_acquire) && turn()) {
  }
  running_->store(false, std::memory_order_release);
  server_logger().info("IDN receiver stopped");
}

bool IdnServer::turn() {
  if (client_activity_ && clock_->now() - *client_activity_ > config_.client_timeout) {
    server_logger().info("Client timed out");
    drop_client();
  }
  auto got = socket_.recv_from(buffer_);
  if (!got) {
    if (got.error().is_timeout() || got.error().kind == net::IoErrorKind::Interrupted) return true;
    server_logger().error("Socket error: {}", got.error().message);
    return false;
  }
  handle(std::span<const std::uint8_t>(buffer_).first(got->size), got->from);
  return true;
}

void IdnServer::reply(std::span<const std::uint8_t> bytes, const net::SocketAddress& to) {
  (void)socket_.send_to(bytes, to);
}

void IdnServer::drop_client() {
  client_address_.reset();
  client_activity_.reset();
  refused_.clear();
  parser_.reset();
  behavior_->on_client_disconnected();
}

void IdnServer::handle(std::span<const std::uint8_t> d, const net::SocketAddress& from) {
  if (d.size() < 4) return;
  const std::uint8_t command = d[0];
  const std::uint8_t flags = d[1];
  const std::uint16_t sequence = wire::be16(d, 2);
  const std::string sender = from.to_string();
  server_logger().debug("Received packet: cmd=0x{:02X} flags=0x{:02X} seq={} len={} from {}", command, flags,
                        sequence, d.size(), sender);
  switch (command) {
    case cmd::PingRequest:
      server_logger().trace("Received PING_REQUEST from {}", sender);
      reply(build_ping_response(flags, sequence, d.subspan(4)), from);
      return;
    case cmd::ScanRequest:
      server_logger().debug("Received SCAN_REQUEST from {}", sender);
      reply(build_scan_response(flags, sequence, config_.unit_id, config_.hostname, config_.protocol_version,
                                0x01),
            from);
      return;
    case cmd::ServiceMapRequest:
      server_logger().debug("Received SERVICEMAP_REQUEST from {}", sender);
      reply(build_servicemap_response(flags, sequence, config_.services, config_.relays), from);
      return;
    case cmd::ServiceParamsRequest:
    case cmd::UnitParamsRequest: {
      const bool service = command == cmd::ServiceParamsRequest;
      if (service) {
        server_logger().debug("Received SERVICE_PARAMS_REQUEST from {}", sender);
      } else {
        server_logger().debug("Received UNIT_PARAMS_REQUEST from {}", sender);
      }
      const std::uint8_t service_id = d.size() > 4 ? d[4] : 0;
      const std::uint16_t parameter = d.size() >= 8 ? wire::be16(d, 6) : 0;
      reply(build_parameter_response(flags, sequence,
                                     service ? cmd::ServiceParamsResponse : cmd::UnitParamsResponse, 0,
                                     service_id, parameter, kParameterValue),
            from);
      return;
    }
    case cmd::ChannelMessage:
    case cmd::ChannelMessageAckRequest:
      channel_message(d, from);
      return;
    case cmd::Close:
      server_logger().info("Received RT_CNLMSG_CLOSE from {}", sender);
      if (is_client(from)) drop_client();
      return;
    case cmd::CloseAckRequest:
      server_logger().info("Received RT_CNLMSG_CLOSE_ACKREQ from {}", sender);
      if (is_client(from)) drop_client();
      reply(build_ack_response(flags, sequence, 0), from);
      return;
    default:
      server_logger().trace("Unknown command: 0x{:02X} from {}", command, sender);
      return;
  }
}

void IdnServer::channel_message(std::span<const std::uint8_t> d, const net::SocketAddress& from) {
  const std::uint8_t command = d[0];
  const std::uint8_t flags = d[1];
  const std::uint16_t sequence = wire::be16(d, 2);
  if (client_address_ && !is_client(from)) {
    // The current client keeps the stream; a second sender must not take
    // over a running show nor mix its samples into it.
    if (refused_.size() < kMaxRefusedNoted &&
        std::find(refused_.begin(), refused_.end(), from) == refused_.end()) {
      refused_.push_back(from);
      server_logger().warn("IDN receiver busy: ignoring {} while streaming from {}", from.to_string(),
                           client_address_->to_string());
    }
    if (command == cmd::ChannelMessageAckRequest) reply(build_ack_response(flags, sequence, kOccupied), from);
    return;
  }
  if (!client_address_) {
    server_logger().info("Client connected: {}", from.to_string());
    client_address_ = from;
    behavior_->on_client_connected(from);
  }
  client_activity_ = clock_->now();

  if (auto parsed = parser_.parse_frame_data(from, d); parsed && parsed->samples) {
    const ChunkMetadata& m = parsed->metadata;
    ReceivedChunk chunk;
    chunk.source = from;
    chunk.samples = *parsed->samples;
    chunk.timestamp = m.timestamp;
    chunk.duration = parsed->duration;
    chunk.chunk_type = m.chunk_type;
    chunk.chunk_type_byte = m.chunk_type.byte;
    chunk.sequence = m.sequence;
    chunk.content_id = m.content_id;
    chunk.cclf = m.cclf;
    chunk.has_config = m.has_config;
    chunk.completes_frame = m.completes_frame;
    chunk.format = parsed->format.value_or(SampleFormat::Xyrgbi);
    chunk.channel_id = m.channel_id;
    behavior_->on_chunk_received(chunk);
  }
  if (command == cmd::ChannelMessageAckRequest) reply(build_ack_response(flags, sequence, 0), from);
}

}  // namespace quorvexia::dac::receiver
