#pragma once

// Ring channels: the hand-off to and from the show thread (and any other
// thread that must never wait). A ring holds a fixed number of values in
// storage made once, when the channel is made; sending and receiving never
// block, never take a lock and never allocate. A send to a full ring fails
// at once with Full and hands the value back; a receive from an empty ring
// fails with Empty. Today's `make_channel` (channel.hpp) stays the channel
// between worker threads, where waiting is fine.
//
//   auto [tx, rx] = make_ring_channel<Command>(256);
//   if (!tx.try_send(cmd)) { /* full: drop, count or retry next tick */ }
//   while (auto cmd = rx.try_receive()) apply(*cmd);
//
// Thread ownership: any thread may send on a RingSender and any thread may
// receive on a RingReceiver, concurrently (several producers and consumers
// are safe); handles are copied and dropped outside the real-time path, as
// that touches their shared count. The channel is disconnected for
// receivers once every sender is gone and the ring is drained, and for
// senders once every receiver is gone.
//
// The ring is a bounded queue of cells with sequence numbers (each cell
// says which lap of the ring may write or read it next), so producers and
// consumers only contend on one atomic position each.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "engine/util/channel.hpp"

namespace quorvexia::engine {

namespace ring_detail {

// Keeps the producers' and consumers' positions on separate cache lines.
inline constexpr std::size_t kCacheLine = 64;

template <class T>
class Ring {
 public:
  // `limit`, when given, caps the values held below the ring's power-of-two
  // size (a bounded queue of exact capacity); 0 means the whole ring.
  explicit Ring(std::size_t capacity, std::size_t limit = 0)
      : capacity_(std::bit_ceil(capacity < 2 ? std::size_t{2} : capacity)),
        mask_(capacity_ - 1),
        limit_(limit == 0 || limit > capacity_ ? capacity_ : limit),
        cells_(new Cell[capacity_]) {
    for (std::size_t i = 0; i < capacity_; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
  ~Ring() {
    while (auto value = pop()) {
    }
  }

  std::size_t capacity() const { return capacity_; }
  std::size_t limit() const { return limit_; }

  // Moves `value` into a free cell; false (value untouched) when full.
  bool push(T& value) {
    std::size_t pos = tail_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[pos & mask_];
      const std::size_t seq = cell.sequence.load(std::memory_order_acquire);
      const auto lap = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
      if (lap == 0) {
        // Values in the ring once this one is in; the head never passes
        // `pos` here, and a stale head only errs towards "full".
        if (limit_ < capacity_ && static_cast<std::ptrdiff_t>(pos - head_.load(std::memory_order_acquire)) >=
                                      static_cast<std::ptrdiff_t>(limit_)) {
          return false;
        }
        if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          ::new (static_cast<void*>(cell.storage)) T(std::move(value));
          cell.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (lap < 0) {
        return false;  // the cell still holds a value of the previous lap
      } else {
        pos = tail_.load(std::memory_order_relaxed);
      }
    }
  }

  // Takes the oldest value; none when empty.
  std::optional<T> pop() {
    std::size_t pos = head_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[pos & mask_];
      const std::size_t seq = cell.sequence.load(std::memory_order_acquire);
      const auto lap = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + 1);
      if (lap == 0) {
        if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          T* slot = std::launder(reinterpret_cast<T*>(cell.storage));
          std::optional<T> value(std::move(*slot));
          slot->~T();
          cell.sequence.store(pos + capacity_, std::memory_order_release);
          return value;
        }
      } else if (lap < 0) {
        return std::nullopt;  // nothing written to this cell yet
      } else {
        pos = head_.load(std::memory_order_relaxed);
      }
    }
  }

  // Values in the ring right now (a snapshot; exact when nobody is sending
  // or receiving).
  std::size_t size() const {
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    const std::size_t head = head_.load(std::memory_order_acquire);
    return tail > head ? tail - head : 0;
  }

  std::atomic<std::size_t> senders{1};
  std::atomic<std::size_t> receivers{1};

 private:
  struct Cell {
    std::atomic<std::size_t> sequence;
    alignas(T) unsigned char storage[sizeof(T)];
  };

  const std::size_t capacity_;
  const std::size_t mask_;
  const std::size_t limit_;
  std::unique_ptr<Cell[]> cells_;
  alignas(kCacheLine) std::atomic<std::size_t> tail_{0};
  alignas(kCacheLine) std::atomic<std::size_t> head_{0};
};

}  // namespace ring_detail

template <class T>
class RingReceiver;

template <class T>
class RingSender {
 public:
  RingSender(const RingSender& other) : ring_(other.ring_) { attach(); }
  RingSender(RingSender&&) noexcept = default;
  RingSender& operator=(const RingSender& other) {
    if (this != &other) {
      detach();
      ring_ = other.ring_;
      attach();
    }
    return *this;
  }
  RingSender& operator=(RingSender&& other) noexcept {
    if (this != &other) {
      detach();
      ring_ = std::move(other.ring_);
    }
    return *this;
  }
  ~RingSender() { detach(); }

  // Puts `value` in the ring if there is room right now; never waits.
  std::expected<void, SendError<T>> try_send(T value) {
    if (!ring_ || ring_->receivers.load(std::memory_order_acquire) == 0)
      return std::unexpected(SendError<T>{SendErrorKind::Disconnected, std::move(value)});
    if (!ring_->push(value)) return std::unexpected(SendError<T>{SendErrorKind::Full, std::move(value)});
    return {};
  }

  std::size_t capacity() const { return ring_ ? ring_->capacity() : 0; }

 private:
  template <class U>
  friend std::pair<RingSender<U>, RingReceiver<U>> make_ring_channel(std::size_t);
  template <class U>
  friend std::pair<RingSender<U>, RingReceiver<U>> make_exact_ring_channel(std::size_t);

  explicit RingSender(std::shared_ptr<ring_detail::Ring<T>> ring) : ring_(std::move(ring)) {}
  void attach() {
    if (ring_) ring_->senders.fetch_add(1, std::memory_order_relaxed);
  }
  void detach() {
    if (ring_) ring_->senders.fetch_sub(1, std::memory_order_release);
    ring_.reset();
  }

  std::shared_ptr<ring_detail::Ring<T>> ring_;
};

template <class T>
class RingReceiver {
 public:
  RingReceiver(const RingReceiver& other) : ring_(other.ring_) { attach(); }
  RingReceiver(RingReceiver&&) noexcept = default;
  RingReceiver& operator=(const RingReceiver& other) {
    if (this != &other) {
      detach();
      ring_ = other.ring_;
      attach();
    }
    return *this;
  }
  RingReceiver& operator=(RingReceiver&& other) noexcept {
    if (this != &other) {
      detach();
      ring_ = std::move(other.ring_);
    }
    return *this;
  }
  ~RingReceiver() { detach(); }

  // Takes the oldest value if there is one; never waits.
  std::expected<T, RecvError> try_receive() {
    if (!ring_) return std::unexpected(RecvError::Disconnected);
    // Read the sender count first: a value sent before the last sender
    // left is then still seen below.
    const bool senders_gone = ring_->senders.load(std::memory_order_acquire) == 0;
    if (std::optional<T> value = ring_->pop()) return std::move(*value);
    return std::unexpected(senders_gone ? RecvError::Disconnected : RecvError::Empty);
  }

  // Values waiting (a snapshot).
  std::size_t size() const { return ring_ ? ring_->size() : 0; }
  std::size_t capacity() const { return ring_ ? ring_->capacity() : 0; }

 private:
  template <class U>
  friend std::pair<RingSender<U>, RingReceiver<U>> make_ring_channel(std::size_t);
  template <class U>
  friend std::pair<RingSender<U>, RingReceiver<U>> make_exact_ring_channel(std::size_t);

  explicit RingReceiver(std::shared_ptr<ring_detail::Ring<T>> ring) : ring_(std::move(ring)) {}
  void attach() {
    if (ring_) ring_->receivers.fetch_add(1, std::memory_order_relaxed);
  }
  void detach() {
    if (ring_) ring_->receivers.fetch_sub(1, std::memory_order_release);
    ring_.reset();
  }

  std::shared_ptr<ring_detail::Ring<T>> ring_;
};

// A ring channel holding at most `capacity` values, rounded up to a power
// of two (at least 2). All storage is made here.
template <class T>
std::pair<RingSender<T>, RingReceiver<T>> make_ring_channel(std::size_t capacity) {
  auto ring = std::make_shared<ring_detail::Ring<T>>(capacity);
  return {RingSender<T>(ring), RingReceiver<T>(ring)};
}

// A ring channel holding exactly `capacity` values (at least one): a send
// beyond them fails with Full although the ring's storage, a power of two,
// has room.
template <class T>
std::pair<RingSender<T>, RingReceiver<T>> make_exact_ring_channel(std::size_t capacity) {
  const std::size_t limit = capacity < 1 ? 1 : capacity;
  auto ring = std::make_shared<ring_detail::Ring<T>>(limit, limit);
  return {RingSender<T>(ring), RingReceiver<T>(ring)};
}

}  // namespace quorvexia::engine
