#pragma once

// The small channels between the web API's thread and the host thread: a
// bounded queue whose send never waits, a one-shot reply, and a watch that
// keeps only its newest value with a version and wakes its waiters. Every
// end may be used from any thread; a waiter is a callback, so the web API's
// event loop waits by posting to itself and the host thread by polling.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace quorvexia::app::web_api {

// ---- bounded queue ---------------------------------------------------------

template <typename T>
class QueueReceiver;

template <typename T>
class QueueSender;

namespace detail {
template <typename T>
struct QueueCore {
  std::mutex mutex;
  std::deque<T> items;
  std::size_t capacity = 0;
  std::size_t senders = 0;
  bool receiver_alive = true;
};
}  // namespace detail

enum class TrySendError : std::uint8_t { Full, Closed };

// A sending end; copies are further senders. Sending never waits.
template <typename T>
class QueueSender {
 public:
  QueueSender(const QueueSender& other) : core_(other.core_) { add(); }
  QueueSender& operator=(const QueueSender& other) {
    if (this != &other) {
      remove();
      core_ = other.core_;
      add();
    }
    return *this;
  }
  QueueSender(QueueSender&& other) noexcept : core_(std::move(other.core_)) {}
  QueueSender& operator=(QueueSender&& other) noexcept {
    if (this != &other) {
      remove();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  ~QueueSender() { remove(); }

  // Queues `item`, or gives it back with the reason when the queue is full
  // or its receiver is gone.
  std::optional<std::pair<TrySendError, T>> try_send(T item) {
    std::lock_guard lock(core_->mutex);
    if (!core_->receiver_alive) return std::pair{TrySendError::Closed, std::move(item)};
    if (core_->items.size() >= core_->capacity) return std::pair{TrySendError::Full, std::move(item)};
    core_->items.push_back(std::move(item));
    return std::nullopt;
  }

 private:
  template <typename U>
  friend std::pair<QueueSender<U>, QueueReceiver<U>> bounded_queue(std::size_t capacity);
  explicit QueueSender(std::shared_ptr<detail::QueueCore<T>> core) : core_(std::move(core)) { add(); }
  void add() {
    if (!core_) return;
    std::lock_guard lock(core_->mutex);
    ++core_->senders;
  }
  void remove() {
    if (!core_) return;
    std::lock_guard lock(core_->mutex);
    --core_->senders;
  }
  std::shared_ptr<detail::QueueCore<T>> core_;
};

// The one receiving end; taking never waits.
template <typename T>
class QueueReceiver {
 public:
  QueueReceiver(QueueReceiver&&) noexcept = default;
  QueueReceiver& operator=(QueueReceiver&&) noexcept = default;
  QueueReceiver(const QueueReceiver&) = delete;
  QueueReceiver& operator=(const QueueReceiver&) = delete;
  ~QueueReceiver() {
    if (!core_) return;
    std::lock_guard lock(core_->mutex);
    core_->receiver_alive = false;
    core_->items.clear();
  }

  std::optional<T> try_recv() {
    std::lock_guard lock(core_->mutex);
    if (core_->items.empty()) return std::nullopt;
    T item = std::move(core_->items.front());
    core_->items.pop_front();
    return item;
  }
  std::size_t size() const {
    std::lock_guard lock(core_->mutex);
    return core_->items.size();
  }
  // Whether every sender is gone.
  bool closed() const {
    std::lock_guard lock(core_->mutex);
    return core_->senders == 0;
  }

 private:
  template <typename U>
  friend std::pair<QueueSender<U>, QueueReceiver<U>> bounded_queue(std::size_t capacity);
  explicit QueueReceiver(std::shared_ptr<detail::QueueCore<T>> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::QueueCore<T>> core_;
};

template <typename T>
std::pair<QueueSender<T>, QueueReceiver<T>> bounded_queue(std::size_t capacity) {
  auto core = std::make_shared<detail::QueueCore<T>>();
  core->capacity = capacity;
  return {QueueSender<T>(core), QueueReceiver<T>(core)};
}

// A queue without a bound: its sends fail only when the receiver is gone.
template <typename T>
std::pair<QueueSender<T>, QueueReceiver<T>> unbounded_queue() {
  return bounded_queue<T>(static_cast<std::size_t>(-1));
}

// ---- one-shot reply --------------------------------------------------------

namespace detail {
template <typename T>
struct OneShotCore {
  std::mutex mutex;
  std::optional<T> value;
  bool sender_gone = false;
  bool receiver_gone = false;
  std::function<void()> waiter;
};
}  // namespace detail

// Sends one answer. Dropping it unsent tells the receiver that no answer
// comes; an answer whose receiver is gone is dropped.
template <typename T>
class OneShotSender {
 public:
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      finish();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  OneShotSender(const OneShotSender&) = delete;
  OneShotSender& operator=(const OneShotSender&) = delete;
  ~OneShotSender() { finish(); }

  // Whether nobody waits for the answer any more (the receiver is gone, or
  // this sender has answered already).
  bool receiver_gone() const {
    if (!core_) return true;
    std::lock_guard lock(core_->mutex);
    return core_->receiver_gone;
  }

  // False when the receiver is gone (the answer is dropped).
  bool send(T value) {
    if (!core_) return false;
    std::function<void()> waiter;
    bool delivered = false;
    {
      std::lock_guard lock(core_->mutex);
      if (!core_->receiver_gone) {
        core_->value = std::move(value);
        delivered = true;
      }
      core_->sender_gone = true;
      waiter = std::move(core_->waiter);
    }
    core_.reset();
    if (waiter) waiter();
    return delivered;
  }

 private:
  template <typename U>
  friend struct OneShotMaker;
  explicit OneShotSender(std::shared_ptr<detail::OneShotCore<T>> core) : core_(std::move(core)) {}
  void finish() {
    if (!core_) return;
    std::function<void()> waiter;
    {
      std::lock_guard lock(core_->mutex);
      core_->sender_gone = true;
      waiter = std::move(core_->waiter);
    }
    core_.reset();
    if (waiter) waiter();
  }
  std::shared_ptr<detail::OneShotCore<T>> core_;
};

template <typename T>
class OneShotReceiver {
 public:
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&&) noexcept = default;
  OneShotReceiver(const OneShotReceiver&) = delete;
  OneShotReceiver& operator=(const OneShotReceiver&) = delete;
  ~OneShotReceiver() {
    if (!core_) return;
    std::lock_guard lock(core_->mutex);
    core_->receiver_gone = true;
    core_->waiter = nullptr;
  }

  // Whether the sender has answered or is gone.
  bool settled() const {
    std::lock_guard lock(core_->mutex);
    return core_->sender_gone;
  }
  // The answer once settled; none when the sender went away unanswered.
  std::optional<T> take() {
    std::lock_guard lock(core_->mutex);
    return std::exchange(core_->value, std::nullopt);
  }
  // Calls `waiter` once, on the settling thread (or here when already
  // settled). A later call replaces an earlier waiter.
  void on_settled(std::function<void()> waiter) {
    {
      std::lock_guard lock(core_->mutex);
      if (!core_->sender_gone) {
        core_->waiter = std::move(waiter);
        return;
      }
    }
    waiter();
  }

 private:
  template <typename U>
  friend struct OneShotMaker;
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotCore<T>> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::OneShotCore<T>> core_;
};

template <typename T>
struct OneShotMaker {
  static std::pair<OneShotSender<T>, OneShotReceiver<T>> make() {
    auto core = std::make_shared<detail::OneShotCore<T>>();
    return {OneShotSender<T>(core), OneShotReceiver<T>(core)};
  }
};

template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> one_shot() {
  return OneShotMaker<T>::make();
}

// ---- watch -----------------------------------------------------------------

namespace detail {
template <typename T>
struct WatchCore {
  mutable std::shared_mutex lock;  // guards value and version
  T value;
  std::uint64_t version = 0;
  std::mutex waiters_mutex;  // guards closed and waiters
  bool closed = false;
  std::vector<std::function<void()>> waiters;

  explicit WatchCore(T initial) : value(std::move(initial)) {}
  void wake_all() {
    std::vector<std::function<void()>> woken;
    {
      std::lock_guard guard(waiters_mutex);
      woken.swap(waiters);
    }
    for (auto& w : woken) w();
  }
};
}  // namespace detail

template <typename T>
class WatchReceiver;

// The one writing end. Dropping it ends every wait with "closed".
template <typename T>
class WatchSender {
 public:
  WatchSender(WatchSender&&) noexcept = default;
  WatchSender& operator=(WatchSender&& other) noexcept {
    if (this != &other) {
      close();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  WatchSender(const WatchSender&) = delete;
  WatchSender& operator=(const WatchSender&) = delete;
  ~WatchSender() { close(); }

  // Replaces the value, raises the version and wakes every waiter.
  void send(T value) {
    {
      std::unique_lock guard(core_->lock);
      core_->value = std::move(value);
      ++core_->version;
    }
    core_->wake_all();
  }
  // Changes the value in place under the write lock; when `change` returns
  // false nothing is raised and nobody is woken.
  template <typename F>
  bool modify(F&& change) {
    bool changed = false;
    {
      std::unique_lock guard(core_->lock);
      changed = change(core_->value);
      if (changed) ++core_->version;
    }
    if (changed) core_->wake_all();
    return changed;
  }
  T borrow() const {
    std::shared_lock guard(core_->lock);
    return core_->value;
  }
  WatchReceiver<T> subscribe() const;

 private:
  template <typename U>
  friend std::pair<WatchSender<U>, WatchReceiver<U>> watch(U initial);
  explicit WatchSender(std::shared_ptr<detail::WatchCore<T>> core) : core_(std::move(core)) {}
  void close() {
    if (!core_) return;
    {
      std::lock_guard guard(core_->waiters_mutex);
      core_->closed = true;
    }
    core_->wake_all();
    core_.reset();
  }
  std::shared_ptr<detail::WatchCore<T>> core_;
};

// A reading end; copies keep the version their original had seen.
template <typename T>
class WatchReceiver {
 public:
  // A copy of the newest value.
  T borrow() const {
    std::shared_lock guard(core_->lock);
    return core_->value;
  }
  // A copy of the newest value; it now counts as seen.
  T borrow_and_mark_seen() {
    std::shared_lock guard(core_->lock);
    seen_ = core_->version;
    return core_->value;
  }
  bool has_changed() const {
    std::shared_lock guard(core_->lock);
    return core_->version != seen_;
  }
  bool closed() const {
    std::lock_guard guard(core_->waiters_mutex);
    return core_->closed;
  }
  std::uint64_t seen_version() const { return seen_; }

  // Calls `waiter` once when the value differs from the one last seen or
  // the sender is gone: at once, here, when that holds already; otherwise
  // on the thread that sends or drops the sender.
  void on_change(std::function<void()> waiter) const {
    {
      std::lock_guard guard(core_->waiters_mutex);
      bool changed = false;
      {
        std::shared_lock value_guard(core_->lock);
        changed = core_->version != seen_;
      }
      if (!changed && !core_->closed) {
        core_->waiters.push_back(std::move(waiter));
        return;
      }
    }
    waiter();
  }

 private:
  friend class WatchSender<T>;
  template <typename U>
  friend std::pair<WatchSender<U>, WatchReceiver<U>> watch(U initial);
  WatchReceiver(std::shared_ptr<detail::WatchCore<T>> core, std::uint64_t seen)
      : core_(std::move(core)), seen_(seen) {}
  std::shared_ptr<detail::WatchCore<T>> core_;
  std::uint64_t seen_ = 0;
};

template <typename T>
WatchReceiver<T> WatchSender<T>::subscribe() const {
  std::shared_lock guard(core_->lock);
  return WatchReceiver<T>(core_, core_->version);
}

template <typename T>
std::pair<WatchSender<T>, WatchReceiver<T>> watch(T initial) {
  auto core = std::make_shared<detail::WatchCore<T>>(std::move(initial));
  return {WatchSender<T>(core), WatchReceiver<T>(core, 0)};
}

}  // namespace quorvexia::app::web_api
