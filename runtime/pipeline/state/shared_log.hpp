// SharedLog: the append-only log the show thread keeps and publishes with
// every state without copying its entries. Entries sit in chunks of 32; a
// copy of the log shares the chunk list, and the show thread copies a list or
// a chunk only when it changes one that a published copy still holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/util/sole_owner.hpp"

namespace quorvexia::runtime {

template <class T>
class SharedLog {
 public:
  static constexpr std::size_t kChunk = 32;
  using Chunk = std::vector<T>;
  using ChunkList = std::vector<std::shared_ptr<Chunk>>;

  // Appends one entry; copies at most the list of chunk pointers and one
  // chunk.
  void push(T entry) {
    ChunkList& list = own_list();
    if (!list.empty() && list.back()->size() < kChunk) {
      if (!engine::sole_owner(list.back())) list.back() = std::make_shared<Chunk>(copy_of(*list.back()));
      list.back()->push_back(std::move(entry));
    } else {
      auto chunk = std::make_shared<Chunk>();
      chunk->reserve(kChunk);
      chunk->push_back(std::move(entry));
      list.push_back(std::move(chunk));
    }
    ++len_;
  }

  // Drops the min(n, size()) oldest entries; whole chunks go once all their
  // entries are retired.
  void retire_front(std::uint64_t n) {
    const std::uint64_t c = n < len_ ? n : len_;
    if (c == 0) return;
    if (c == len_) {
      chunks_.reset();
      start_ = 0;
      len_ = 0;
      return;
    }
    len_ -= c;
    start_ += c;
    const std::uint64_t whole = start_ / kChunk;
    if (whole == 0) return;
    ChunkList& list = own_list();
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(whole));
    start_ %= kChunk;
  }

  std::uint64_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  std::uint64_t start() const { return start_; }
  std::size_t chunk_count() const { return chunks_ ? chunks_->size() : 0; }
  // Entries held by chunk i, retired ones included.
  std::size_t chunk_size(std::size_t i) const { return (*chunks_)[i]->size(); }
  // The chunk list itself, for telling whether two logs share it.
  const ChunkList* chunk_list() const { return chunks_.get(); }

  // Live entry k (0 = oldest); none when its position is out of range.
  const T* at(std::uint64_t k) const {
    if (!chunks_ || k >= len_) return nullptr;
    const std::uint64_t pos = start_ + k;
    const std::uint64_t ci = pos / kChunk;
    if (ci >= chunks_->size()) return nullptr;
    const Chunk& chunk = *(*chunks_)[ci];
    const std::uint64_t i = pos % kChunk;
    return i < chunk.size() ? &chunk[i] : nullptr;
  }

  // Visits the live entries oldest first, skipping positions out of range.
  template <class F>
  void for_each(F&& f) const {
    for (std::uint64_t k = 0; k < len_; ++k) {
      if (const T* e = at(k)) f(*e);
    }
  }

 private:
  static Chunk copy_of(const Chunk& chunk) {
    Chunk copy;
    copy.reserve(kChunk);
    copy.insert(copy.end(), chunk.begin(), chunk.end());
    return copy;
  }

  ChunkList& own_list() {
    if (!chunks_) {
      chunks_ = std::make_shared<ChunkList>();
    } else if (!engine::sole_owner(chunks_)) {
      chunks_ = std::make_shared<ChunkList>(*chunks_);
    }
    return *chunks_;
  }

  std::shared_ptr<ChunkList> chunks_;
  std::uint64_t start_ = 0;
  std::uint64_t len_ = 0;
};

}  // namespace quorvexia::runtime
