// Finding IDN servers: ServerScanner broadcasts scan requests on every IPv4
// interface, gathers the replies for a fixed time and asks each server for
// its service map. IdnDiscoverer, the registry's member for the IDN family,
// lists every laser-projector service as one device and connects it as an
// IdnBackend.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dac/discovery/discoverer.hpp"
#include "dac/net/udp.hpp"
#include "dac/protocols/idn/wire.hpp"

namespace quorvexia::dac::idn {

using UnitId = std::array<std::uint8_t, 16>;

// One interface to scan on: a socket bound to its address and its directed
// broadcast address.
struct BroadcastEndpoint {
  net::UdpSocket socket;
  net::SocketAddress broadcast;
};

class ServerScanner {
 public:
  // Scans from port `port` of the broadcast addresses (the IDN port unless
  // a test says otherwise).
  static net::IoResult<ServerScanner> make(std::uint8_t client_group, std::uint16_t port = kIdnPort);

  // One scan request, sent from every endpoint to its directed broadcast
  // address and to 255.255.255.255, and from the scanner's own socket to
  // 255.255.255.255. Send errors are ignored.
  void send_broadcast_scan();
  // Requests at 0, timeout/3 and 2*timeout/3; replies gathered until
  // `timeout`, then each server's service map asked for.
  net::IoResult<std::vector<ServerInfo>> scan(Duration timeout);
  // Replaces the server's relays and services with its service map.
  net::IoResult<> query_service_map(ServerInfo& server, const net::SocketAddress& address);

  std::size_t endpoint_count() const { return endpoints_.size(); }

 private:
  ServerScanner(std::vector<BroadcastEndpoint> endpoints, net::UdpSocket socket, std::uint8_t group,
                std::uint16_t port);

  std::vector<BroadcastEndpoint> endpoints_;
  net::UdpSocket socket_;
  std::array<std::uint8_t, 1500> buffer_{};
  std::uint16_t sequence_ = 0;
  std::uint8_t client_group_ = 0;
  std::uint16_t port_ = kIdnPort;
};

// Records one scan reply: a source already recorded only adds its address
// to its own server (whatever unit id this reply names); a new source joins
// the server of the reply's unit id, created on first sight.
void record_server(std::map<UnitId, ServerInfo>& servers,
                   std::unordered_map<net::SocketAddress, UnitId>& addresses, const ScanResponse& response,
                   const net::SocketAddress& source);

// A scanner that scans once and closes its sockets.
net::IoResult<std::vector<ServerInfo>> scan_for_servers_with_group(Duration timeout,
                                                                   std::uint8_t client_group,
                                                                   std::uint16_t port = kIdnPort);

// The connect data of one IDN device.
struct IdnConnectData : ConnectData {
  ServerInfo server;
  ServiceInfo service;
};

// The devices of the servers found: one per laser-projector service, with
// the stable id "idn:<unit id in hex>:<service id>".
std::vector<DiscoveredDevice> devices_of(const std::vector<ServerInfo>& servers);

class IdnDiscoverer final : public Discoverer {
 public:
  explicit IdnDiscoverer(Duration timeout = std::chrono::milliseconds(500), std::uint16_t port = kIdnPort)
      : timeout_(timeout), port_(port) {}

  DacType dac_type() const override { return DacFamily::Idn; }
  std::string prefix() const override { return "idn"; }
  std::vector<DiscoveredDevice> scan() override;
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override;

 private:
  Duration timeout_;
  std::uint16_t port_;
};

}  // namespace quorvexia::dac::idn
