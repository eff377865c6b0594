#pragma once

// BoundedLog: a log of fixed capacity for controller traffic (the OSC
// handler's message log, say). A push past the capacity drops the oldest
// entry. Its snapshot is a shared immutable list that is built again only
// after a push, so publishing an unchanged log with every state costs nothing.
//
// Thread ownership: the owning thread (the show thread) pushes and takes
// snapshots; the snapshots themselves may go to any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quorvexia::runtime {

template <class T>
class BoundedLog {
 public:
  using Snapshot = std::shared_ptr<const std::vector<T>>;

  // The buffer is allocated whole here and never grows afterwards. A capacity
  // of 0 still keeps the newest entry.
  explicit BoundedLog(std::size_t capacity) : capacity_(capacity) { entries_.reserve(slots()); }

  void push(T entry) {
    if (entries_.size() < slots()) {
      entries_.push_back(std::move(entry));
    } else {
      entries_[oldest_] = std::move(entry);
      oldest_ = (oldest_ + 1) % entries_.size();
    }
    ++version_;
  }

  // All entries, oldest first; the same shared list until the next push.
  Snapshot snapshot() {
    if (snapshot_ && snapshot_version_ == version_) return snapshot_;
    auto list = std::make_shared<std::vector<T>>();
    list->reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) list->push_back(at(i));
    snapshot_ = std::move(list);
    snapshot_version_ = version_;
    return snapshot_;
  }

  // Entry i counted from the oldest; i below size().
  const T& at(std::size_t i) const { return entries_[(oldest_ + i) % entries_.size()]; }
  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }
  // The number of pushes so far.
  std::uint64_t version() const { return version_; }

 private:
  std::size_t slots() const { return capacity_ == 0 ? 1 : capacity_; }

  std::vector<T> entries_;
  std::size_t oldest_ = 0;
  std::size_t capacity_;
  std::uint64_t version_ = 0;
  Snapshot snapshot_;
  std::uint64_t snapshot_version_ = 0;
};

}  // namespace quorvexia::runtime
