// Values rebuilt from their key and kept while frames use them: text
// layouts, thumbnails, measured sizes. An entry that no frame used for
// `keep_frames` frames is dropped.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace quorvexia::app::ui::toolkit {

template <class K, class V, class Hash = std::hash<K>>
class FrameCache {
 public:
  explicit FrameCache(std::uint64_t keep_frames) : keep_frames_(keep_frames) {}

  // The entry for `key`, made by `make()` when absent; marked used this frame.
  template <class Make>
  V& get_or_insert_with(const K& key, Make&& make) {
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(key, Entry{make(), frame_}).first;
    it->second.last_used = frame_;
    return it->second.value;
  }
  // The entry for `key`, marked used this frame, or null.
  V* get(const K& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.last_used = frame_;
    return &it->second.value;
  }
  // Ends the frame: drops the entries unused for keep_frames frames.
  void end_frame() {
    ++frame_;
    std::erase_if(entries_, [this](const auto& kv) { return frame_ - kv.second.last_used > keep_frames_; });
  }

  std::size_t size() const { return entries_.size(); }
  bool contains(const K& key) const { return entries_.contains(key); }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    V value;
    std::uint64_t last_used;
  };
  std::unordered_map<K, Entry, Hash> entries_;
  std::uint64_t keep_frames_;
  std::uint64_t frame_ = 0;
};

}  // namespace quorvexia::app::ui::toolkit
