#pragma once

// SettingCell<T>: a small setting that one side changes rarely and a thread
// that must not wait reads often (a DAC scheduler's point rate, its colour
// delay). Reading takes no lock: the value lives in atomic words guarded by
// a sequence number that is odd while a writer is halfway, and a reader
// that saw it move reads again. Writers take a lock among themselves only.
//
//   SettingCell<Duration> delay{0ms};
//   delay.set(150us);             // any thread
//   const Duration d = delay.get();  // any thread, never waits on a lock
//
// Thread ownership: any thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

#include "engine/util/lock_count.hpp"

namespace quorvexia::engine {

template <class T>
requires std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>
class SettingCell {
 public:
  explicit SettingCell(T value = T{}) { store_words(value, std::memory_order_relaxed); }
  SettingCell(const SettingCell&) = delete;
  SettingCell& operator=(const SettingCell&) = delete;

  // The newest whole value.
  T get() const {
    for (;;) {
      const std::uint64_t before = sequence_.load(std::memory_order_acquire);
      if ((before & 1u) == 0) {
        const T value = load_words(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before) return value;
      }
    }
  }

  // Changes counted so far.
  std::uint64_t version() const { return sequence_.load(std::memory_order_acquire) / 2; }

  void set(T value) {
    std::lock_guard lock(writer_lock());
    publish(value);
  }

  // Calls `change` with a copy of the value and publishes the copy
  // afterwards, writers kept apart; returns what `change` returns.
  template <class F>
  auto update(F&& change) {
    std::lock_guard lock(writer_lock());
    T value = load_words(std::memory_order_relaxed);  // only writers change it, and they hold the lock
    if constexpr (std::is_void_v<decltype(change(value))>) {
      change(value);
      publish(value);
    } else {
      auto result = change(value);
      publish(value);
      return result;
    }
  }

 private:
  static constexpr std::size_t kWords = (sizeof(T) + 7) / 8;

  std::mutex& writer_lock() {
    lock_count::note_taken();
    return writers_;
  }
  // The ordering without fences (which ThreadSanitizer cannot follow):
  // every word is stored with release after the odd number, and loaded with
  // acquire before the reader looks at the number again. A reader that
  // loads any word of a write therefore sees at least that write's odd
  // number on its second look and tries again; one that loaded only older
  // words saw the same even number twice, so the words belong to it.
  void publish(const T& value) {
    const std::uint64_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    store_words(value, std::memory_order_release);
    sequence_.store(sequence + 2, std::memory_order_release);
  }
  T load_words(std::memory_order order) const {
    std::array<std::uint64_t, kWords> words;
    for (std::size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(order);
    T value;
    std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
    return value;
  }
  void store_words(const T& value, std::memory_order order) {
    std::array<std::uint64_t, kWords> words{};
    std::memcpy(words.data(), static_cast<const void*>(&value), sizeof(T));
    for (std::size_t i = 0; i < kWords; ++i) words_[i].store(words[i], order);
  }

  std::array<std::atomic<std::uint64_t>, kWords> words_{};
  std::atomic<std::uint64_t> sequence_{0};
  std::mutex writers_;
};

}  // namespace quorvexia::engine
