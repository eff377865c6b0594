// Finding LaserCubes: full-info and alive requests go out as directed
// broadcasts per interface, as the limited broadcast from a general socket
// and from one socket per interface; replies are gathered on all of them
// and on a passive listener of the alive port. An alive reply is answered
// with a unicast full-info request; each device is listed once per scan,
// with its pacing profile.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "dac/discovery/discoverer.hpp"
#include "dac/net/interfaces.hpp"
#include "dac/net/udp.hpp"
#include "dac/protocols/lasercube_network/transport/state.hpp"

namespace quorvexia::dac::lasercube_network {

struct LaserCubeConnectData : ConnectData {
  AddressedDevice device;
};

// Where recv_interface found a datagram: an interface socket (by position)
// or the passive listener.
struct PacketOrigin {
  enum class Kind : std::uint8_t { Interface, Passive };
  Kind kind = Kind::Passive;
  std::size_t index = 0;
};

struct OriginDatagram {
  std::size_t size = 0;
  net::SocketAddress from;
  PacketOrigin origin;
};

// The state of one scan.
class DiscoverDacs {
 public:
  DiscoverDacs(std::vector<net::UdpSocket> interface_sockets, net::UdpSocket main_socket,
               std::optional<net::UdpSocket> passive_socket, std::uint16_t command_port = kCommandPort);

  // A datagram waiting on an interface socket or the passive listener.
  std::optional<OriginDatagram> recv_interface();
  // The next device not yet listed; the main socket's time-out error when
  // nothing more arrives.
  net::IoResult<AddressedDevice> next_device();

  net::UdpSocket& main_socket() { return main_socket_; }

 private:
  std::vector<net::UdpSocket> interface_sockets_;
  std::vector<IpAddress> seen_addresses_;
  net::UdpSocket main_socket_;
  std::optional<net::UdpSocket> passive_socket_;
  std::array<std::uint8_t, 1500> buffer_{};
  std::uint16_t command_port_;
};

// One broadcast socket per interface that can have one, in order.
std::vector<net::UdpSocket> make_interface_sockets(const std::vector<net::InterfaceAddress>& interfaces);
// The alive-port listener: broadcast, address and port reuse, non-blocking.
net::IoResult<net::UdpSocket> make_passive_alive_socket(std::uint16_t port = kAlivePort);
// Every request of a scan, twice, before anybody listens.
void send_discovery_broadcasts(net::UdpSocket& main_socket, net::UdpSocket* passive_socket,
                               const std::vector<net::InterfaceAddress>& interfaces,
                               std::vector<net::UdpSocket>& interface_sockets);

// At most ten devices: next_device until it times out or has been asked ten times.
std::vector<DiscoveredDevice> list_devices(DiscoverDacs& scan);
// The registry's record of a found device.
DiscoveredDevice device_of(const AddressedDevice& device);

class LaserCubeNetworkDiscoverer final : public Discoverer {
 public:
  explicit LaserCubeNetworkDiscoverer(Duration receive_timeout = std::chrono::milliseconds(100))
      : receive_timeout_(receive_timeout) {}

  DacType dac_type() const override { return DacFamily::LaserCubeNetwork; }
  std::string prefix() const override { return "lasercube-network"; }
  std::vector<DiscoveredDevice> scan() override;
  // An unconnected LaserCubeNetworkBackend; nothing is sent.
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override;

 private:
  Duration receive_timeout_;
};

}  // namespace quorvexia::dac::lasercube_network
