// ScriptedTcpPeer: a one-connection TCP peer on loopback whose answers a
// test scripts byte for byte (stray, refused, short or missing replies).
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "dac/net/socket.hpp"
#include "dac/net/udp.hpp"
#include "dac/protocols/ether_dream/protocol.hpp"

namespace quorvexia::dac::testing {

// What the peer does with bytes it received: what to send back, and
// whether to close the connection afterwards.
struct PeerReply {
  std::vector<std::uint8_t> bytes;
  bool close = false;
};
using PeerScript = std::function<PeerReply(const std::vector<std::uint8_t>& received)>;

class ScriptedTcpPeer {
 public:
  ScriptedTcpPeer(std::vector<std::uint8_t> greeting, PeerScript script)
      : greeting_(std::move(greeting)), script_(std::move(script)) {
    listener_ = net::Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_storage storage{};
    const socklen_t length = net::to_sockaddr(net::SocketAddress::v4(127, 0, 0, 1, 0), storage);
    ::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&storage), length);
    ::listen(listener_.fd(), 1);
    address_ = net::local_address_of(listener_.fd()).value();
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedTcpPeer() {
    stop_ = true;
    thread_.join();
  }
  const net::SocketAddress& address() const { return address_; }
  std::vector<std::uint8_t> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd pfd{listener_.fd(), POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0) continue;
      net::Socket conn(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!conn.valid()) continue;
      (void)!::send(conn.fd(), greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
      std::vector<std::uint8_t> chunk(65536);
      while (!stop_) {
        pollfd c{conn.fd(), POLLIN, 0};
        if (::poll(&c, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(conn.fd(), chunk.data(), chunk.size(), 0);
        if (n <= 0) break;
        const std::vector<std::uint8_t> got(chunk.begin(), chunk.begin() + n);
        {
          std::lock_guard lock(mutex_);
          received_.insert(received_.end(), got.begin(), got.end());
        }
        const PeerReply reply = script_(got);
        if (!reply.bytes.empty())
          (void)!::send(conn.fd(), reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
        if (reply.close) break;
      }
    }
  }

  std::vector<std::uint8_t> greeting_;
  PeerScript script_;
  net::Socket listener_;
  net::SocketAddress address_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::uint8_t> received_;
  std::thread thread_;
};

// One 22-byte Ether Dream response.
inline std::vector<std::uint8_t> ed_response(char answer, char command, ether_dream::DacStatus status = {}) {
  std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(answer), static_cast<std::uint8_t>(command)};
  status.write(out);
  return out;
}

inline std::vector<std::uint8_t> join_bytes(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace quorvexia::dac::testing
