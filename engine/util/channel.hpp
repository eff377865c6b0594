#pragma once

// Channels: the way threads hand values to each other. A channel has any
// number of Sender and Receiver handles (both copyable); it is disconnected
// for receivers once every Sender is gone (after the buffered values are
// drained) and for senders once every Receiver is gone.
//
//   auto [tx, rx] = make_channel<Event>();      // unbounded
//   auto [tx, rx] = make_channel<Frame>(1);     // bounded, capacity 1
//
// Thread ownership: any thread. Sending and receiving take a lock and an
// unbounded channel grows, so these channels connect worker threads; the
// show thread uses ring channels (ring_channel.hpp) instead. Polling an
// empty channel (try_receive) takes no lock, so a real-time thread may
// look for rare results on one.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/util/lock_count.hpp"

namespace quorvexia::engine {

enum class SendErrorKind {
  Full,          // bounded channel at capacity (try_send only)
  Disconnected,  // every Receiver is gone
};

// A failed send hands the value back.
template <class T>
struct SendError {
  SendErrorKind kind;
  T value;
};

enum class RecvError {
  Empty,         // nothing buffered right now (try_receive only)
  Timeout,       // the deadline passed (receive_until / receive_for only)
  Disconnected,  // nothing buffered and every Sender is gone
};

namespace channel_detail {

template <class T>
struct State {
  explicit State(std::size_t cap) : capacity(cap) {}

  // The mutex, counted as taken.
  std::mutex& hold() {
    lock_count::note_taken();
    return mutex;
  }

  std::mutex mutex;
  std::condition_variable not_empty;
  std::condition_variable not_full;
  std::deque<T> queue;
  const std::size_t capacity;
  std::size_t senders = 1;
  std::size_t receivers = 1;
  // Copies of the queue's length and of `senders`, written under the lock
  // and read without it, so a poll of an empty channel takes no lock.
  std::atomic<std::size_t> buffered{0};
  std::atomic<std::size_t> live_senders{1};

  // Call with the lock held.
  bool full() const { return queue.size() >= capacity; }
  T pop() {
    T value = std::move(queue.front());
    queue.pop_front();
    buffered.store(queue.size(), std::memory_order_release);
    return value;
  }
  void push(T&& value) {
    queue.push_back(std::move(value));
    buffered.store(queue.size(), std::memory_order_release);
  }
};

}  // namespace channel_detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender(Sender&&) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      detach();
      state_ = other.state_;
      attach();
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Queues `value`, waiting for room on a full bounded channel. Fails only
  // when every Receiver is gone (also while waiting).
  std::expected<void, SendError<T>> send(T value) {
    if (!state_) {
      return disconnected(std::move(value));
    }
    {
      std::unique_lock lock(state_->hold());
      state_->not_full.wait(lock, [&] { return state_->receivers == 0 || !state_->full(); });
      if (state_->receivers == 0) {
        return disconnected(std::move(value));
      }
      state_->push(std::move(value));
    }
    state_->not_empty.notify_one();
    return {};
  }

  // Queues `value` if there is room right now.
  std::expected<void, SendError<T>> try_send(T value) {
    if (!state_) {
      return disconnected(std::move(value));
    }
    {
      std::lock_guard lock(state_->hold());
      if (state_->receivers == 0) {
        return disconnected(std::move(value));
      }
      if (state_->full()) {
        return std::unexpected(SendError<T>{SendErrorKind::Full, std::move(value)});
      }
      state_->push(std::move(value));
    }
    state_->not_empty.notify_one();
    return {};
  }

  bool is_disconnected() const {
    if (!state_) {
      return true;
    }
    std::lock_guard lock(state_->hold());
    return state_->receivers == 0;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);

  explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

  static std::expected<void, SendError<T>> disconnected(T&& value) {
    return std::unexpected(SendError<T>{SendErrorKind::Disconnected, std::move(value)});
  }

  void attach() {
    if (state_) {
      std::lock_guard lock(state_->hold());
      state_->live_senders.store(++state_->senders, std::memory_order_release);
    }
  }
  void detach() {
    if (!state_) {
      return;
    }
    bool last = false;
    {
      std::lock_guard lock(state_->hold());
      last = --state_->senders == 0;
      state_->live_senders.store(state_->senders, std::memory_order_release);
    }
    if (last) {
      state_->not_empty.notify_all();
    }
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver(const Receiver& other) : state_(other.state_) { attach(); }
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(const Receiver& other) {
    if (this != &other) {
      detach();
      state_ = other.state_;
      attach();
    }
    return *this;
  }
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { detach(); }

  // Takes the oldest value if one is buffered.
  std::expected<T, RecvError> try_receive() {
    if (!state_) {
      return std::unexpected(RecvError::Disconnected);
    }
    // Nothing buffered and a sender left: empty, without the lock.
    if (state_->buffered.load(std::memory_order_acquire) == 0 &&
        state_->live_senders.load(std::memory_order_acquire) != 0) {
      return std::unexpected(RecvError::Empty);
    }
    std::unique_lock lock(state_->hold());
    if (state_->queue.empty()) {
      return std::unexpected(state_->senders == 0 ? RecvError::Disconnected : RecvError::Empty);
    }
    return take(lock);
  }

  // Waits for a value; fails once nothing is buffered and every Sender is
  // gone.
  std::expected<T, RecvError> receive() {
    if (!state_) {
      return std::unexpected(RecvError::Disconnected);
    }
    std::unique_lock lock(state_->hold());
    state_->not_empty.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (state_->queue.empty()) {
      return std::unexpected(RecvError::Disconnected);
    }
    return take(lock);
  }

  template <class Clock, class Duration>
  std::expected<T, RecvError> receive_until(const std::chrono::time_point<Clock, Duration>& deadline) {
    if (!state_) {
      return std::unexpected(RecvError::Disconnected);
    }
    std::unique_lock lock(state_->hold());
    const bool ready = state_->not_empty.wait_until(
        lock, deadline, [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (!state_->queue.empty()) {
      return take(lock);
    }
    return std::unexpected(ready ? RecvError::Disconnected : RecvError::Timeout);
  }

  template <class Rep, class Period>
  std::expected<T, RecvError> receive_for(const std::chrono::duration<Rep, Period>& timeout) {
    return receive_until(std::chrono::steady_clock::now() + timeout);
  }

  // Number of buffered values (a snapshot).
  std::size_t size() const {
    if (!state_) {
      return 0;
    }
    std::lock_guard lock(state_->hold());
    return state_->queue.size();
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t);

  explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

  // Pops under the lock, then wakes one waiting sender outside it.
  T take(std::unique_lock<std::mutex>& lock) {
    T value = state_->pop();
    lock.unlock();
    state_->not_full.notify_one();
    return value;
  }

  void attach() {
    if (state_) {
      std::lock_guard lock(state_->hold());
      ++state_->receivers;
    }
  }
  void detach() {
    if (!state_) {
      return;
    }
    std::deque<T> dropped;
    bool last = false;
    {
      std::lock_guard lock(state_->hold());
      last = --state_->receivers == 0;
      if (last) {
        // Nobody can take these any more; free them now rather than
        // when the last Sender goes.
        dropped.swap(state_->queue);
        state_->buffered.store(0, std::memory_order_release);
      }
    }
    if (last) {
      state_->not_full.notify_all();
    }
    state_.reset();
  }

  std::shared_ptr<channel_detail::State<T>> state_;
};

// A bounded channel holding at most `capacity` values (a capacity of 0 is
// taken as 1). Without a capacity the channel is unbounded.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto state = std::make_shared<channel_detail::State<T>>(capacity == 0 ? 1 : capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  return make_channel<T>(std::numeric_limits<std::size_t>::max());
}

}  // namespace quorvexia::engine
