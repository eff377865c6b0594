#pragma once

// Doorbell channels: a ring channel (ring_channel.hpp) whose receiver may
// also sleep until the next value or a deadline. Every send rings the
// channel's doorbell after the value is in the ring; the receiver reads the
// doorbell, looks in the ring, and sleeps on the doorbell only when the ring
// was empty. Neither side takes a lock or allocates once the channel is
// made; a full ring refuses a send at once. The show thread's command
// channel is one: any thread sends, the show loop waits for commands until
// its next tick is due.
//
// Thread ownership as for ring channels.

#include <chrono>
#include <expected>
#include <memory>
#include <utility>

#include "engine/util/doorbell.hpp"
#include "engine/util/ring_channel.hpp"

namespace quorvexia::engine {

template <class T>
class DoorbellSender {
 public:
  DoorbellSender(RingSender<T> ring, std::shared_ptr<Doorbell> bell)
      : ring_(std::move(ring)), bell_(std::move(bell)) {}
  DoorbellSender(const DoorbellSender&) = default;
  DoorbellSender(DoorbellSender&&) noexcept = default;
  DoorbellSender& operator=(const DoorbellSender&) = default;
  DoorbellSender& operator=(DoorbellSender&&) noexcept = default;
  // A sleeping receiver wakes to see the channel disconnected.
  ~DoorbellSender() {
    if (!bell_) return;
    { auto gone = std::move(ring_); }
    bell_->ring();
  }

  // Never waits: Full or Disconnected hand the value back.
  std::expected<void, SendError<T>> try_send(T value) {
    auto sent = ring_.try_send(std::move(value));
    if (sent) bell_->ring();
    return sent;
  }
  std::size_t capacity() const { return ring_.capacity(); }

 private:
  RingSender<T> ring_;
  std::shared_ptr<Doorbell> bell_;
};

template <class T>
class DoorbellReceiver {
 public:
  DoorbellReceiver(RingReceiver<T> ring, std::shared_ptr<Doorbell> bell)
      : ring_(std::move(ring)), bell_(std::move(bell)) {}

  std::expected<T, RecvError> try_receive() { return ring_.try_receive(); }

  // The oldest value, waiting for one at most `timeout`: Timeout when none
  // came, Disconnected when every sender is gone and the ring is drained.
  // A ring whose value is not readable yet (another sender's is still being
  // written ahead of it) sends the receiver back to sleep.
  std::expected<T, RecvError> receive_for(std::chrono::nanoseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::uint32_t seen = bell_->rings();
      auto value = ring_.try_receive();
      if (value || value.error() == RecvError::Disconnected) return value;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return std::unexpected(RecvError::Timeout);
      bell_->wait_for(seen, deadline - now);
    }
  }

  std::size_t size() const { return ring_.size(); }
  std::size_t capacity() const { return ring_.capacity(); }

 private:
  RingReceiver<T> ring_;
  std::shared_ptr<Doorbell> bell_;
};

// A doorbell channel holding at most `capacity` values, rounded up to a
// power of two. All storage is made here.
template <class T>
std::pair<DoorbellSender<T>, DoorbellReceiver<T>> make_doorbell_channel(std::size_t capacity) {
  auto [tx, rx] = make_ring_channel<T>(capacity);
  auto bell = std::make_shared<Doorbell>();
  return {DoorbellSender<T>(std::move(tx), bell), DoorbellReceiver<T>(std::move(rx), bell)};
}

}  // namespace quorvexia::engine
