// ScriptedIdnPeer: a loopback IDN server stand-in on its own thread that
// records every datagram the client sends, answers pings, and answers,
// holds or ignores acknowledgement requests as the test says.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "dac/protocols/idn/wire.hpp"
#include "support/idn_packets.hpp"

namespace quorvexia::dac::testing {

class ScriptedIdnPeer {
 public:
  enum class Acks { Answer, Hold, Ignore };

  explicit ScriptedIdnPeer(bool answer_pings = true) : answer_pings_(answer_pings) {
    thread_ = std::thread([this] { loop(); });
  }
  ~ScriptedIdnPeer() {
    stop_ = true;
    thread_.join();
  }

  const net::SocketAddress& address() const { return peer_.address(); }
  idn::ServerInfo server() const {
    idn::ServerInfo s;
    s.hostname = "scripted";
    s.addresses.push_back(address());
    s.services.push_back(idn::ServiceInfo{"Laser1", idn::ServiceType::from_code(0x80), 1, 0, 0});
    return s;
  }
  idn::ServiceInfo service() const { return server().services[0]; }

  // What follows the header of every acknowledgement (the 12-byte structure by default).
  void set_ack_payload(std::vector<std::uint8_t> payload) {
    std::lock_guard lock(mutex_);
    ack_payload_ = std::move(payload);
  }
  void set_acks(Acks acks) {
    std::lock_guard lock(mutex_);
    acks_ = acks;
  }
  // Answers the acknowledgement requests held so far.
  void release_held() {
    std::lock_guard lock(mutex_);
    for (const auto& [to, sequence] : held_) send_ack(to, sequence);
    held_.clear();
  }

  // Frames and keepalives (channel messages), in arrival order.
  std::vector<IdnPacket> channel_messages() {
    std::lock_guard lock(mutex_);
    std::vector<IdnPacket> out;
    for (const IdnPacket& p : packets_) {
      if (p.command == 0x40 || p.command == 0x41) out.push_back(p);
    }
    return out;
  }
  std::vector<IdnPacket> packets() {
    std::lock_guard lock(mutex_);
    return packets_;
  }
  bool wait_for(const std::function<bool(const std::vector<IdnPacket>&)>& done,
                Duration limit = kGenerousWait) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(packets_); });
  }

 private:
  void send_ack(const net::SocketAddress& to, std::uint16_t sequence) {
    std::vector<std::uint8_t> ack = {0x47, 0, static_cast<std::uint8_t>(sequence >> 8),
                                     static_cast<std::uint8_t>(sequence)};
    ack.insert(ack.end(), ack_payload_.begin(), ack_payload_.end());
    peer_.send_to(ack, to);
  }

  void loop() {
    while (!stop_) {
      auto got = peer_.receive(std::chrono::milliseconds(20));
      if (!got || got->bytes.size() < 4) continue;
      IdnPacket packet = read_idn_packet(got->bytes);
      packet.from = got->from;
      {
        std::lock_guard lock(mutex_);
        if (packet.command == 0x08 && answer_pings_) {
          std::vector<std::uint8_t> reply = got->bytes;
          reply[0] = 0x09;
          peer_.send_to(reply, got->from);
        } else if (packet.command == 0x41) {
          if (acks_ == Acks::Answer) send_ack(got->from, packet.sequence);
          if (acks_ == Acks::Hold) held_.emplace_back(got->from, packet.sequence);
        }
        packets_.push_back(std::move(packet));
      }
      changed_.notify_all();
    }
  }

  UdpPeer peer_;
  bool answer_pings_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  Acks acks_ = Acks::Answer;
  std::vector<std::uint8_t> ack_payload_ = {12, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0};
  std::vector<std::pair<net::SocketAddress, std::uint16_t>> held_;
  std::vector<IdnPacket> packets_;
  std::thread thread_;
};

// Whether a packet's Xyrgbi samples light anything.
inline bool any_lit_sample(const IdnPacket& p) {
  for (std::size_t at = p.sample_offset; at + 8 <= p.bytes.size(); at += 8) {
    if (p.bytes[at + 4] | p.bytes[at + 5] | p.bytes[at + 6] | p.bytes[at + 7]) return true;
  }
  return false;
}

}  // namespace quorvexia::dac::testing
