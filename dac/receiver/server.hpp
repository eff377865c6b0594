// IdnServer: lets this program appear on the network as an IDN laser
// projector. It answers scans, service-map, ping and parameter requests,
// takes the channel messages of one client at a time, parses them and hands
// every chunk of samples to its behaviour. The client, one sender by its
// address and port, keeps the receiver until it closes or falls silent for
// the client time-out; every other sender's channel messages (another host,
// or another port of the same host) are refused meanwhile and its closes
// change nothing.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "dac/net/udp.hpp"
#include "dac/receiver/behavior.hpp"
#include "dac/receiver/config.hpp"
#include "dac/receiver/parser.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::receiver {

// The running server: dropping it stops the loop and waits for its thread
// (about one read time-out at most).
class ServerHandle {
 public:
  ServerHandle(net::SocketAddress local, std::shared_ptr<std::atomic<bool>> running, std::jthread thread);
  ServerHandle(ServerHandle&&) noexcept = default;
  ServerHandle& operator=(ServerHandle&&) noexcept = default;
  ~ServerHandle();

  const net::SocketAddress& local_address() const { return local_; }
  // Whether the loop still runs (it ends on a socket error).
  bool is_running() const { return running_ && running_->load(std::memory_order_acquire); }

 private:
  net::SocketAddress local_;
  std::shared_ptr<std::atomic<bool>> running_;
  std::jthread thread_;
};

class IdnServer {
 public:
  // Binds the socket to the configured address with the read time-out.
  static net::IoResult<IdnServer> make(ServerConfig config, std::unique_ptr<ServerBehavior> behavior,
                                       const Clock& clock = system_clock());
  // make, then run the loop on a new thread.
  static net::IoResult<ServerHandle> spawn(ServerConfig config, std::unique_ptr<ServerBehavior> behavior,
                                           const Clock& clock = system_clock());
  static ServerHandle spawn(IdnServer server);

  IdnServer(IdnServer&&) noexcept;
  IdnServer& operator=(IdnServer&&) noexcept;
  ~IdnServer();

  const net::SocketAddress& local_address() const { return local_; }

  // One turn of the loop: false when it must end.
  bool turn();
  // Turns until the running flag is cleared or the socket fails.
  void run();

 private:
  IdnServer(ServerConfig config, std::unique_ptr<ServerBehavior> behavior, net::UdpSocket socket,
            net::SocketAddress local, const Clock& clock);

  void handle(std::span<const std::uint8_t> datagram, const net::SocketAddress& from);
  void channel_message(std::span<const std::uint8_t> datagram, const net::SocketAddress& from);
  void reply(std::span<const std::uint8_t> bytes, const net::SocketAddress& to);
  void drop_client();
  bool is_client(const net::SocketAddress& from) const { return client_address_ && *client_address_ == from; }

  std::unique_ptr<ServerBehavior> behavior_;
  ServerConfig config_;
  net::UdpSocket socket_;
  net::SocketAddress local_;
  FrameParser parser_;
  std::optional<net::SocketAddress> client_address_;
  std::optional<Instant> client_activity_;
  // Senders already told that the receiver is busy, until the client goes.
  std::vector<net::SocketAddress> refused_;
  std::shared_ptr<std::atomic<bool>> running_;
  const Clock* clock_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace quorvexia::dac::receiver
