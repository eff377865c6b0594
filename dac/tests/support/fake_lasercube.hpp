// FakeLaserCube: an in-process LaserCube on a loopback address (or in a
// test namespace): it answers full-info requests (optionally only after
// ignoring some), control commands and alive requests, takes point packets
// into a buffer that drains at its rate and acknowledges each with its free
// space. Opening its interlock switches the output off until a later
// set-output enables it again. It records every command and the lit
// samples it received while its output was on.
#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dac/net/udp.hpp"
#include "dac/protocols/lasercube_network/transport/state.hpp"
#include "support/lasercube_replies.hpp"

namespace quorvexia::dac::testing {

struct FakeLaserCubeConfig {
  FullInfo info;
  int ignore_full_info = 0;      // full-info requests left unanswered first
  bool answer_full_info = true;  // false: answers with a control reply instead
  std::uint16_t command_port = 0;
  std::uint16_t data_port = 0;
  std::optional<std::uint16_t> alive_port;
};

class FakeLaserCube {
 public:
  struct Event {
    bool command = false;  // a command datagram, else a point packet
    std::vector<std::uint8_t> bytes;
    bool lit = false;                            // a point packet with a lit sample
    std::chrono::steady_clock::time_point at{};  // when it arrived
    std::size_t samples = 0;                     // of a point packet
  };

  explicit FakeLaserCube(Ipv4Address ip = Ipv4Address{{127, 0, 0, 3}}, FakeLaserCubeConfig config = {})
      : config_(std::move(config)),
        command_(bind_reusable(ip, config_.command_port)),
        data_(bind_reusable(ip, config_.data_port)) {
    if (config_.alive_port) alive_.emplace(bind_reusable(Ipv4Address{}, *config_.alive_port));
    rate_ = config_.info.point_rate;
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeLaserCube() {
    stop_ = true;
    thread_.join();
  }

  // What discovery would have made of this device.
  lasercube_network::AddressedDevice device() const {
    const auto command = command_.local_address().value();
    auto status = lasercube_network::LaserCubeNetworkStatus::parse(config_.info.bytes(), command.ip).value();
    return {status, lasercube_network::ConnectionProfile::for_status(status), command, command.port,
            data_.local_address().value().port};
  }

  void set_interlock_open(bool open) {
    std::lock_guard lock(mutex_);
    interlock_open_ = open;
    if (open) output_ = false;
  }
  bool output_on() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::size_t count_command(const std::vector<std::uint8_t>& bytes) {
    const auto e = events();
    return static_cast<std::size_t>(
        std::count_if(e.begin(), e.end(), [&](const Event& x) { return x.command && x.bytes == bytes; }));
  }
  std::uint64_t lit_emitted() {
    std::lock_guard lock(mutex_);
    return lit_emitted_;
  }
  bool wait_for(const std::function<bool()>& done, Duration limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  static net::UdpSocket bind_reusable(Ipv4Address ip, std::uint16_t port) {
    auto s = net::UdpSocket::open_v4().value();
    (void)s.set_reuse_address(true);
    (void)s.set_broadcast(true);
    if (!s.bind_to(net::SocketAddress::v4(ip, port))) throw std::runtime_error("fake LaserCube cannot bind");
    return s;
  }

  std::uint16_t free_now() {
    const auto now = std::chrono::steady_clock::now();
    buffered_ = std::max(0.0, buffered_ - rate_ * std::chrono::duration<double>(now - last_).count());
    last_ = now;
    return static_cast<std::uint16_t>(std::max(0.0, config_.info.buffer_max - buffered_));
  }

  void on_command(std::span<const std::uint8_t> d, const net::SocketAddress& from) {
    std::vector<std::uint8_t> reply;
    {
      std::lock_guard lock(mutex_);
      events_.push_back(Event{true, {d.begin(), d.end()}, false, std::chrono::steady_clock::now()});
      if (d[0] == 0x77) {
        if (ignore_left_ > 0) {
          --ignore_left_;
          return;
        }
        if (!config_.answer_full_info) {
          reply = {0x80, 0};
        } else {
          FullInfo info = config_.info;
          info.flags = static_cast<std::uint8_t>((output_ ? 0x01 : 0) | (interlock_open_ ? 0x02 : 0));
          info.buffer_free = free_now();
          info.point_rate = rate_;
          reply = info.bytes();
        }
      } else {
        if (d[0] == 0x80 && d.size() >= 2) output_ = d[1] == 1 && !interlock_open_;
        if (d[0] == 0x82 && d.size() >= 5) rate_ = wire::le32(d, 1);
        reply = {d[0], 0};
      }
    }
    (void)command_.send_to(reply, from);
  }

  void on_points(std::span<const std::uint8_t> d, const net::SocketAddress& from) {
    if (d.size() < 4 || d[0] != 0xA9) return;
    const std::size_t n = (d.size() - 4) / 10;
    bool lit = false;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = 4 + 10 * i;
      if (wire::le16(d, at + 4) | wire::le16(d, at + 6) | wire::le16(d, at + 8)) lit = true;
    }
    std::vector<std::uint8_t> ack = {0x8A, d[2]};
    {
      std::lock_guard lock(mutex_);
      events_.push_back(Event{false, {d.begin(), d.begin() + 4}, lit, std::chrono::steady_clock::now(), n});
      if (lit && output_) ++lit_emitted_;
      free_now();
      buffered_ = std::min<double>(config_.info.buffer_max, buffered_ + static_cast<double>(n));
      wire::put_le16(ack, free_now());
    }
    (void)data_.send_to(ack, from);
  }

  // Every point packet already waiting on the data port.
  void take_waiting_points(std::vector<std::uint8_t>& buffer) {
    while (auto got = data_.recv_from(buffer)) on_points(std::span(buffer).first(got->size), got->from);
  }

  // Each wake answers everything waiting: a thread that wakes late on a
  // loaded machine still answers a burst of requests (a connect sends nine)
  // in one go instead of one datagram per wake.
  void serve() {
    (void)data_.set_nonblocking(true);
    (void)command_.set_nonblocking(true);
    if (alive_) (void)alive_->set_nonblocking(true);
    std::vector<std::uint8_t> buffer(2048);
    std::vector<std::uint8_t> command(2048);
    while (!stop_) {
      std::vector<pollfd> fds = {{data_.fd(), POLLIN, 0}, {command_.fd(), POLLIN, 0}};
      if (alive_) fds.push_back({alive_->fd(), POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) take_waiting_points(buffer);
      if (fds[1].revents & POLLIN) {
        while (auto got = command_.recv_from(command)) {
          if (got->size == 0) continue;
          // The two ports keep no order between them. A point packet sent
          // before this command was already waiting when the command
          // arrived, however far this thread fell behind: record it first.
          take_waiting_points(buffer);
          on_command(std::span(command).first(got->size), got->from);
        }
      }
      if (alive_ && (fds[2].revents & POLLIN)) {
        while (auto got = alive_->recv_from(buffer)) {
          if (got->size == 1 && buffer[0] == 0x27)
            (void)alive_->send_to(std::vector<std::uint8_t>{0x27, 0x00}, got->from);
        }
      }
    }
  }

  FakeLaserCubeConfig config_;
  net::UdpSocket command_;
  net::UdpSocket data_;
  std::optional<net::UdpSocket> alive_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  int ignore_left_ = config_.ignore_full_info;
  bool output_ = false;
  bool interlock_open_ = false;
  std::uint32_t rate_ = 30000;
  double buffered_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::uint64_t lit_emitted_ = 0;
  std::vector<Event> events_;
  std::thread thread_;
};

}  // namespace quorvexia::dac::testing
