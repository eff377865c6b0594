// A receiver behaviour for tests that records every callback, with waits
// that end as soon as the recorded state satisfies a condition.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dac/receiver/behavior.hpp"
#include "support/udp_peer.hpp"

namespace quorvexia::dac::testing {

struct RecordedChunk {
  net::SocketAddress source;
  std::vector<receiver::ReceivedSample> samples;
  receiver::ChunkType chunk_type;
  std::uint32_t timestamp = 0;
  bool completes_frame = false;
};

struct BehaviorLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<net::SocketAddress> connected;
  int disconnected = 0;
  std::vector<RecordedChunk> chunks;

  // Waits (generously) until `done` holds; returns whether it did.
  bool wait_for(const std::function<bool(const BehaviorLog&)>& done, Duration limit = kGenerousWait) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return done(*this); });
  }
  template <class F>
  auto read(F f) {
    std::lock_guard lock(mutex);
    return f(*this);
  }
};

class RecordingBehavior final : public receiver::ServerBehavior {
 public:
  explicit RecordingBehavior(std::shared_ptr<BehaviorLog> log) : log_(std::move(log)) {}

  void on_client_connected(const net::SocketAddress& client) override {
    record([&](BehaviorLog& l) { l.connected.push_back(client); });
  }
  void on_chunk_received(const receiver::ReceivedChunk& chunk) override {
    record([&](BehaviorLog& l) {
      l.chunks.push_back(RecordedChunk{chunk.source,
                                       {chunk.samples.begin(), chunk.samples.end()},
                                       chunk.chunk_type,
                                       chunk.timestamp,
                                       chunk.completes_frame});
    });
  }
  void on_client_disconnected() override {
    record([](BehaviorLog& l) { ++l.disconnected; });
  }

 private:
  template <class F>
  void record(F f) {
    {
      std::lock_guard lock(log_->mutex);
      f(*log_);
    }
    log_->changed.notify_all();
  }
  std::shared_ptr<BehaviorLog> log_;
};

}  // namespace quorvexia::dac::testing
