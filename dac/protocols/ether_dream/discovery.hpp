// Finding Ether Dreams: they announce themselves with UDP broadcasts on
// port 7654; a scan listens for its window and lists each device once.
#pragma once

#include <array>
#include <chrono>
#include <memory>

#include "dac/discovery/discoverer.hpp"
#include "dac/net/udp.hpp"
#include "dac/protocols/ether_dream/protocol.hpp"

namespace quorvexia::dac::ether_dream {

// A device's connect data: its broadcast and where it came from.
struct EtherDreamSighting : ConnectData {
  BroadcastInfo broadcast;
  IpAddress ip;
};

// The broadcast listener: an IPv4 socket on port 7654 with address and port
// reuse, so other listeners may share the port.
class RecvDacBroadcasts {
 public:
  static net::IoResult<RecvDacBroadcasts> open(std::uint16_t port = kBroadcastPort);
  // One broadcast; a socket error as it is (its time-out too), a short
  // datagram as "received {} bytes, expected at least 36".
  net::IoResult<std::pair<BroadcastInfo, net::SocketAddress>> next_broadcast();
  net::UdpSocket& socket() { return socket_; }

 private:
  explicit RecvDacBroadcasts(net::UdpSocket socket) : socket_(std::move(socket)) {}
  net::UdpSocket socket_;
  std::array<std::uint8_t, BroadcastInfo::kSize> buffer_{};
};

// The discovered device of a broadcast: id etherdream:<mac>, named by its address.
DiscoveredDevice device_of(const BroadcastInfo& broadcast, const IpAddress& ip);

class EtherDreamDiscoverer final : public Discoverer {
 public:
  explicit EtherDreamDiscoverer(Duration window = std::chrono::milliseconds(1500)) : window_(window) {}

  DacType dac_type() const override { return DacFamily::EtherDream; }
  std::string prefix() const override { return "etherdream"; }
  std::vector<DiscoveredDevice> scan() override;
  // An unconnected EtherDreamBackend for the sighting's address, port 7765.
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override;

 private:
  Duration window_;
};

}  // namespace quorvexia::dac::ether_dream
