#include "dac/protocols/idn/discovery.hpp"

#include <algorithm>
#include <thread>

#include <fmt/format.h>

#include "dac/net/interfaces.hpp"
#include "dac/protocols/idn/backend.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::idn {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& idn_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::idn");
  return l;
}

constexpr Duration kServiceMapWait = 400ms;
constexpr int kServiceMapAttempts = 3;
constexpr Duration kIdlePass = 5ms;
// The scan reply's status bit of a server whose sessions are all taken.
constexpr std::uint8_t kStatusOccupied = 0x10;
const net::SocketAddress kLimitedBroadcast = net::SocketAddress::v4(255, 255, 255, 255, 0);

std::string unit_id_hex(const UnitId& id) {
  std::string out;
  for (const std::uint8_t b : id) out += fmt::format("{:02x}", b);
  return out;
}

net::IoError timed_out(std::string text) {
  return net::IoError::make(net::IoErrorKind::TimedOut, std::move(text));
}

}  // namespace

ServerScanner::ServerScanner(std::vector<BroadcastEndpoint> endpoints, net::UdpSocket socket,
                             std::uint8_t group, std::uint16_t port)
    : endpoints_(std::move(endpoints)),
      socket_(std::move(socket)),
      client_group_(group & 0x0F),
      port_(port) {}

net::IoResult<ServerScanner> ServerScanner::make(std::uint8_t client_group, std::uint16_t port) {
  std::vector<BroadcastEndpoint> endpoints;
  for (const net::InterfaceAddress& interface :
       net::get_local_interfaces().value_or(std::vector<net::InterfaceAddress>{})) {
    auto socket = net::broadcast_socket_bound_to(interface.address);
    if (!socket) {
      idn_logger().debug("IDN: failed to create broadcast socket for {}: {}", interface.address.to_string(),
                         socket.error().message());
      continue;
    }
    endpoints.push_back(BroadcastEndpoint{net::UdpSocket(std::move(*socket)),
                                          net::SocketAddress::v4(net::directed_broadcast(interface), port)});
  }
  auto socket = net::UdpSocket::open_v4();
  if (!socket) return std::unexpected(std::move(socket.error()));
  if (auto r = socket->set_broadcast(true); !r) return std::unexpected(std::move(r.error()));
  if (auto r = socket->bind_to(net::SocketAddress{}); !r) return std::unexpected(std::move(r.error()));
  return ServerScanner(std::move(endpoints), std::move(*socket), client_group, port);
}

void ServerScanner::send_broadcast_scan() {
  Bytes request;
  write_bytes(request, PacketHeader{cmd::ScanRequest, client_group_, sequence_});
  ++sequence_;
  net::SocketAddress everyone = kLimitedBroadcast;
  everyone.port = port_;
  for (BroadcastEndpoint& endpoint : endpoints_) {
    (void)endpoint.socket.send_to(request, endpoint.broadcast);
    (void)endpoint.socket.send_to(request, everyone);
  }
  (void)socket_.send_to(request, everyone);
}

void record_server(std::map<UnitId, ServerInfo>& servers,
                   std::unordered_map<net::SocketAddress, UnitId>& addresses, const ScanResponse& response,
                   const net::SocketAddress& source) {
  auto add_address = [&](ServerInfo& server) {
    if (std::find(server.addresses.begin(), server.addresses.end(), source) == server.addresses.end()) {
      server.addresses.push_back(source);
    }
  };
  if (const auto known = addresses.find(source); known != addresses.end()) {
    if (const auto server = servers.find(known->second); server != servers.end()) add_address(server->second);
    return;
  }
  auto [it, created] = servers.try_emplace(response.unit_id);
  if (created) {
    ServerInfo& server = it->second;
    server.hostname = null_terminated_str(response.host_name);
    server.unit_id = response.unit_id;
    server.protocol_version = {static_cast<std::uint8_t>(response.protocol_version >> 4),
                               static_cast<std::uint8_t>(response.protocol_version & 0x0F)};
    server.status = response.status;
  }
  add_address(it->second);
  addresses[source] = response.unit_id;
}

net::IoResult<std::vector<ServerInfo>> ServerScanner::scan(Duration timeout) {
  const auto start = std::chrono::steady_clock::now();
  std::map<UnitId, ServerInfo> servers;
  std::unordered_map<net::SocketAddress, UnitId> addresses;
  const Duration interval = timeout / 3;
  send_broadcast_scan();
  int broadcasts = 1;
  if (auto r = socket_.set_nonblocking(true); !r) return std::unexpected(std::move(r.error()));

  auto take = [&](std::span<const std::uint8_t> datagram, const net::SocketAddress& from) {
    if (!from.is_v4()) return;
    if (auto response = scan_response_of(datagram)) record_server(servers, addresses, *response, from);
  };
  std::array<std::uint8_t, 1500> endpoint_buffer{};
  while (true) {
    // Rounds that fell due while this thread was held up go out now, before
    // the end is checked, so a late scan still sends all three.
    const Duration elapsed = std::chrono::steady_clock::now() - start;
    while (broadcasts < 3 && elapsed >= broadcasts * interval) {
      send_broadcast_scan();
      ++broadcasts;
    }
    if (elapsed >= timeout) break;
    bool busy = false;
    for (BroadcastEndpoint& endpoint : endpoints_) {
      auto got = endpoint.socket.recv_from(endpoint_buffer);
      if (!got) continue;
      busy = true;
      take(std::span(endpoint_buffer).first(got->size), got->from);
    }
    auto got = socket_.recv_from(buffer_);
    if (got) {
      take(std::span(buffer_).first(got->size), got->from);
    } else if (!busy) {
      std::this_thread::sleep_for(kIdlePass);
    }
  }
  if (auto r = socket_.set_nonblocking(false); !r) return std::unexpected(std::move(r.error()));

  std::vector<ServerInfo> found;
  for (auto& [id, server] : servers) {
    if (!server.addresses.empty()) (void)query_service_map(server, server.addresses.front());
    found.push_back(std::move(server));
  }
  idn_logger().debug("IDN: scan complete, found {} servers", found.size());
  return found;
}

net::IoResult<> ServerScanner::query_service_map(ServerInfo& server, const net::SocketAddress& address) {
  net::IoError kept = timed_out("no service map response received");
  for (int attempt = 0; attempt < kServiceMapAttempts; ++attempt) {
    // Stale datagrams of the scan would otherwise be read as replies.
    if (socket_.set_nonblocking(true)) {
      std::array<std::uint8_t, 64> scratch{};
      while (socket_.recv(scratch)) {
      }
      (void)socket_.set_nonblocking(false);
    }
    Bytes request;
    const std::uint16_t sequence = sequence_;
    write_bytes(request, PacketHeader{cmd::ServiceMapRequest, client_group_, sequence});
    ++sequence_;
    if (auto sent = socket_.send_to(request, address); !sent) return std::unexpected(std::move(sent.error()));

    const auto deadline = std::chrono::steady_clock::now() + kServiceMapWait;
    std::optional<net::IoError> failure;
    while (true) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) {
        failure = timed_out("service map response timeout");
        break;
      }
      if (auto r = socket_.set_read_timeout(deadline - now); !r) {
        failure = std::move(r.error());
        break;
      }
      auto got = socket_.recv_from(buffer_);
      if (!got) {
        failure =
            got.error().is_timeout() ? timed_out("service map response timeout") : std::move(got.error());
        break;
      }
      const auto d = std::span<const std::uint8_t>(buffer_).first(got->size);
      if (d.size() < 8 || d[0] != cmd::ServiceMapResponse || wire::be16(d, 2) != sequence) continue;
      ServiceMap map = parse_service_map(d);
      server.relays = std::move(map.relays);
      server.services = std::move(map.services);
      return {};
    }
    idn_logger().debug("IDN: service map attempt {} for {} failed: {}", attempt, address.to_string(),
                       failure->message);
    kept = std::move(*failure);
  }
  return std::unexpected(std::move(kept));
}

net::IoResult<std::vector<ServerInfo>> scan_for_servers_with_group(Duration timeout,
                                                                   std::uint8_t client_group,
                                                                   std::uint16_t port) {
  auto scanner = ServerScanner::make(client_group, port);
  if (!scanner) return std::unexpected(std::move(scanner.error()));
  return scanner->scan(timeout);
}

std::vector<DiscoveredDevice> devices_of(const std::vector<ServerInfo>& servers) {
  std::vector<DiscoveredDevice> devices;
  for (const ServerInfo& server : servers) {
    std::optional<IpAddress> ip;
    if (!server.addresses.empty()) ip = server.addresses.front().ip;
    std::vector<const ServiceInfo*> projectors;
    for (const ServiceInfo& service : server.services) {
      if (service.service_type.kind == ServiceTypeKind::LaserProjector) projectors.push_back(&service);
    }
    const std::string place = ip ? net::ip_to_string(*ip) : server.hostname;
    for (const ServiceInfo* service : projectors) {
      DiscoveredDeviceInfo info = DiscoveredDeviceInfo::make(
          DacFamily::Idn, fmt::format("idn:{}:{}", unit_id_hex(server.unit_id), service->service_id),
          projectors.size() >= 2 ? fmt::format("{} ({})", place, service->name) : place);
      info.alias_ids.push_back("idn:" + server.hostname);
      info.hostname = server.hostname;
      info.ip_address = ip;
      info.busy = (server.status & kStatusOccupied) != 0;
      auto data = std::make_unique<IdnConnectData>();
      data->server = server;
      data->service = *service;
      devices.push_back(DiscoveredDevice::make(std::move(info), std::move(data)));
    }
  }
  return devices;
}

std::vector<DiscoveredDevice> IdnDiscoverer::scan() {
  auto servers = scan_for_servers_with_group(timeout_, 0, port_);
  if (!servers) return {};
  return devices_of(*servers);
}

Result<BackendKind> IdnDiscoverer::connect(std::unique_ptr<ConnectData> data) {
  auto* mine = dynamic_cast<IdnConnectData*>(data.get());
  if (!mine) return fail(misrouted_connect_data("IDN"));
  return BackendKind::fifo(std::make_unique<IdnBackend>(std::move(mine->server), std::move(mine->service)));
}

}  // namespace quorvexia::dac::idn
