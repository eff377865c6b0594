// FakeEtherDream: an in-process Ether Dream on a loopback address (or in a
// test namespace) for driver tests and benchmarks. It speaks the command
// protocol over TCP, drains its ring at the point rate in real time, NAKs a
// write that does not fit with 'I' (as measured hardware does), warms up,
// enters and leaves emergency stop, answers the version query with a raw
// 32-byte build string, can stall its playback or drop its connection, and
// records what it was sent and what it played.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dac/net/socket.hpp"
#include "dac/net/udp.hpp"
#include "dac/protocols/ether_dream/protocol.hpp"

namespace quorvexia::dac::testing {

struct FakeEtherDreamConfig {
  std::uint16_t capacity = 1799;
  std::uint32_t max_rate = 100000;
  std::string build = "r331-ed4bef5";  // empty: the version query is refused
  Duration warmup{};                   // the light engine warms up this long after start
  bool nak_updates = false;            // refuse every rate update
  bool paused = false;                 // plays nothing: the ring keeps what it was sent
  // The answer to a data or prepare command in emergency stop.
  std::uint8_t stopped_answer = '!';
  // Unknown commands are answered with this byte.
  std::uint8_t unknown_answer = 'I';
  // Every command of this kind is answered with this byte instead ('\0': none).
  std::uint8_t odd_command = 0;
  std::uint8_t odd_answer = 0;
  bool log_tags = false;  // keep the tag of every point played
};

class FakeEtherDream {
 public:
  using Config = FakeEtherDreamConfig;

  struct Stats {
    std::string commands;              // every command byte, in order
    std::vector<std::uint32_t> rates;  // of every begin, update and queue-rate
    std::uint64_t lit_played_since_stop = 0;
    std::uint64_t lit_played = 0;
    // Of every point played, its red and green levels (red | green << 16).
    std::vector<std::uint32_t> played_tags;
    std::uint64_t data_refused = 0;  // data commands refused for lack of room
    std::uint64_t points_played = 0;
    std::uint64_t underflows = 0;
    // Time-weighted ring level while playing.
    double level_seconds = 0;
    double playing_seconds = 0;
    std::uint64_t min_level_playing = UINT64_MAX;
    int connections = 0;
  };

  explicit FakeEtherDream(net::SocketAddress bind = net::SocketAddress::v4(127, 0, 0, 2, 0),
                          Config config = {})
      : config_(config) {
    listener_ = net::Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    setsockopt(listener_.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage storage{};
    const socklen_t length = net::to_sockaddr(bind, storage);
    if (::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::listen(listener_.fd(), 4) != 0) {
      throw std::runtime_error("fake Ether Dream cannot listen");
    }
    address_ = net::local_address_of(listener_.fd()).value();
    warm_until_ = std::chrono::steady_clock::now() + config_.warmup;
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeEtherDream() {
    stop_ = true;
    thread_.join();
  }

  const net::SocketAddress& address() const { return address_; }

  ether_dream::BroadcastInfo broadcast() const {
    ether_dream::BroadcastInfo b;
    b.mac_address = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc};
    b.hw_revision = 10;
    b.sw_revision = 2;
    b.buffer_capacity = config_.capacity;
    b.max_point_rate = config_.max_rate;
    return b;
  }

  void emergency_stop() {
    std::lock_guard lock(mutex_);
    light_engine_ = 3;
    playback_ = 0;
    ring_.clear();
    rate_ = 0;
  }
  // Stops (or resumes) playing: the ring keeps what it holds and the status
  // still says playing, with a point count that stands still.
  void set_paused(bool paused) {
    std::lock_guard lock(mutex_);
    advance();
    config_.paused = paused;
  }
  // Closes the open connection as a pulled cable would.
  void drop_connection() { drop_ = true; }
  // Whether a clear leaves emergency stop (the interlock is closed).
  void set_interlock_closed(bool closed) {
    std::lock_guard lock(mutex_);
    interlock_closed_ = closed;
  }

  Stats stats() {
    std::lock_guard lock(mutex_);
    advance();
    return stats_;
  }
  std::size_t count(char command) {
    std::lock_guard lock(mutex_);
    const std::string& c = stats_.commands;
    return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
  }
  std::uint64_t points_played() {
    std::lock_guard lock(mutex_);
    advance();
    return stats_.points_played;
  }
  bool wait_for(const std::function<bool(const Stats&)>& done, Duration limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done(stats())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Plays what the ring holds at the rate, up to now. Call with the lock held.
  void advance() {
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last_advance_).count();
    last_advance_ = now;
    if (light_engine_ == 1 && now >= warm_until_) light_engine_ = 0;
    if (playback_ != 2 || config_.paused) return;
    stats_.level_seconds += static_cast<double>(ring_.size()) * dt;
    stats_.playing_seconds += dt;
    stats_.min_level_playing = std::min<std::uint64_t>(stats_.min_level_playing, ring_.size());
    carry_ += static_cast<double>(rate_) * dt;
    while (carry_ >= 1.0 && !ring_.empty()) {
      if (ring_.front().lit) ++stats_.lit_played_since_stop, ++stats_.lit_played;
      if (config_.log_tags) stats_.played_tags.push_back(ring_.front().tag);
      ring_.pop_front();
      ++stats_.points_played;
      carry_ -= 1.0;
    }
    if (ring_.empty() && carry_ >= 1.0) {
      playback_ = 0;  // underflow
      underflowed_ = true;
      ++stats_.underflows;
      carry_ = 0;
    }
  }

  std::vector<std::uint8_t> response(std::uint8_t answer, std::uint8_t command) {
    ether_dream::DacStatus s;
    s.light_engine_state = light_engine_;
    s.playback_state = playback_;
    s.playback_flags = static_cast<std::uint16_t>(0x5F00 | (playback_ == 2 ? 1 : 0) | (underflowed_ ? 2 : 0) |
                                                  (light_engine_ == 3 ? 4 : 0));
    s.buffer_fullness = static_cast<std::uint16_t>(ring_.size());
    s.point_rate = rate_;
    s.point_count = static_cast<std::uint32_t>(stats_.points_played);
    std::vector<std::uint8_t> out = {answer, command};
    s.write(out);
    return out;
  }

  bool rate_ok(std::uint32_t rate) const { return rate >= 1 && rate <= config_.max_rate; }

  // Handles one whole command at the front of `in`; false when more bytes are needed.
  bool handle(std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    const std::uint8_t c = in[0];
    std::size_t used = 1;
    auto need = [&](std::size_t n) { return in.size() >= n; };
    std::lock_guard lock(mutex_);
    advance();
    const bool stopped = light_engine_ == 3;
    std::uint8_t answer = 'a';
    switch (c) {
      case 'p':
        if (stopped)
          answer = config_.stopped_answer;
        else if (playback_ == 0 && light_engine_ == 0)
          playback_ = 1, underflowed_ = false;
        else
          answer = 'I';
        break;
      case 'b':
      case 'u': {
        if (!need(7)) return false;
        used = 7;
        const std::uint32_t rate = wire::le32(in, 3);
        stats_.rates.push_back(rate);
        if (stopped)
          answer = '!';
        else if (!rate_ok(rate))
          answer = 'I';
        else if (c == 'b' && playback_ == 1)
          playback_ = 2, rate_ = rate, carry_ = 0;
        else if (c == 'u' && playback_ == 2 && !config_.nak_updates)
          rate_ = rate;
        else
          answer = 'I';
        break;
      }
      case 'q':
        if (!need(5)) return false;
        used = 5;
        stats_.rates.push_back(wire::le32(in, 1));
        break;
      case 'd': {
        if (!need(3)) return false;
        const std::size_t n = wire::le16(in, 1);
        if (!need(3 + 18 * n)) return false;
        used = 3 + 18 * n;
        if (stopped) {
          answer = config_.stopped_answer;
        } else if (playback_ == 0) {
          answer = 'I';
        } else if (ring_.size() + n > config_.capacity) {
          answer = 'I';
          ++stats_.data_refused;
        } else {
          for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = 3 + 18 * i;
            const std::uint16_t r = wire::le16(in, at + 6);
            const std::uint16_t g = wire::le16(in, at + 8);
            ring_.push_back(Queued{(r | g | wire::le16(in, at + 10) | wire::le16(in, at + 12)) != 0,
                                   r | std::uint32_t{g} << 16});
          }
        }
        break;
      }
      case 's':
        if (stopped)
          answer = '!';
        else if (playback_ == 0)
          answer = 'I';
        else
          playback_ = 0, ring_.clear(), rate_ = 0;
        stats_.lit_played_since_stop = 0;
        break;
      case 0x00:
        light_engine_ = 3, playback_ = 0, ring_.clear(), rate_ = 0;
        break;
      case 'c':
        if (stopped && interlock_closed_) light_engine_ = 0;
        break;
      case '?':
        break;
      case 'v':
        stats_.commands.push_back(static_cast<char>(c));
        in.erase(in.begin());
        if (config_.build.empty()) {
          const auto r = response('I', 'v');
          out.insert(out.end(), r.begin(), r.end());
        } else {
          std::vector<std::uint8_t> raw(config_.build.begin(), config_.build.end());
          raw.resize(32, 0);
          out.insert(out.end(), raw.begin(), raw.end());
        }
        return true;
      default:
        answer = config_.unknown_answer;
        break;
    }
    if (config_.odd_command && c == config_.odd_command) answer = config_.odd_answer;
    stats_.commands.push_back(static_cast<char>(c));
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(used));
    const auto r = response(answer, c);
    out.insert(out.end(), r.begin(), r.end());
    return true;
  }

  void serve_connection(net::Socket conn) {
    {
      std::lock_guard lock(mutex_);
      advance();
      ++stats_.connections;
      const auto greeting = response('a', '?');
      (void)!::send(conn.fd(), greeting.data(), greeting.size(), MSG_NOSIGNAL);
    }
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> chunk(65536);
    drop_ = false;
    while (!stop_ && !drop_) {
      pollfd pfd{conn.fd(), POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(conn.fd(), chunk.data(), chunk.size(), 0);
      if (n <= 0) return;
      in.insert(in.end(), chunk.begin(), chunk.begin() + n);
      std::vector<std::uint8_t> out;
      while (!in.empty() && handle(in, out)) {
      }
      if (!out.empty()) (void)!::send(conn.fd(), out.data(), out.size(), MSG_NOSIGNAL);
    }
  }

  void serve() {
    while (!stop_) {
      pollfd pfd{listener_.fd(), POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0) continue;
      net::Socket conn(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
      if (conn.valid()) serve_connection(std::move(conn));
    }
  }

  Config config_;
  net::Socket listener_;
  net::SocketAddress address_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> drop_{false};
  std::mutex mutex_;
  std::uint8_t light_engine_ = 1;
  std::uint8_t playback_ = 0;
  bool underflowed_ = false;
  bool interlock_closed_ = true;
  std::uint32_t rate_ = 0;
  double carry_ = 0;
  struct Queued {
    bool lit = false;
    std::uint32_t tag = 0;
  };
  std::deque<Queued> ring_;
  Clock::time_point last_advance_ = Clock::now();
  Clock::time_point warm_until_;
  Stats stats_;
  std::thread thread_;
};

}  // namespace quorvexia::dac::testing
