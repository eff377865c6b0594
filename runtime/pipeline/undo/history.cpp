// The undo history: recording with merging, closing the open step, the
// 100-step cap, the idle check of the show loop and dropping audio edits.
#include "runtime/pipeline/undo/history.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/util/siphash.hpp"

namespace quorvexia::runtime {

std::uint64_t hash_key(std::string_view text) {
  // Short texts, as merge keys are, hash from the stack.
  std::array<std::uint8_t, 256> small{};
  std::vector<std::uint8_t> large;
  std::uint8_t* bytes = small.data();
  if (text.size() + 1 > small.size()) {
    large.resize(text.size() + 1);
    bytes = large.data();
  }
  std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = 0xFF;
  return engine::siphash13(std::span<const std::uint8_t>(bytes, text.size() + 1));
}

void UndoHistory::record(std::optional<MergeKey> key, UndoSubject subject, UndoPayload payload,
                         UndoSelection selection_before, UndoSelection selection_after,
                         ::quorvexia::dac::Instant time) {
  ++revision_;
  redo_.clear();
  if (open_) {
    if (!key && !open_key_ && !payload.get_if<OutputGroupPayload>()) {
      auto unmerged = merge_into(*open_, std::move(payload), selection_after);
      if (!unmerged) return;
      payload = std::move(*unmerged);
    } else if (key && open_key_ && *key == *open_key_) {
      auto unmerged = merge_into(*open_, std::move(payload), selection_after);
      if (!unmerged) {
        last_touch_ = time;
        return;
      }
      payload = std::move(*unmerged);
    }
  }
  finalize_open();
  open_.emplace(
      UndoEntry{std::move(selection_before), std::move(selection_after), std::move(payload), subject});
  open_key_ = std::move(key);
  last_touch_ = time;
}

void UndoHistory::finalize_open() {
  if (!open_) return;
  UndoEntry entry = std::move(*open_);
  open_.reset();
  open_key_.reset();
  ++revision_;
  if (auto* clips = entry.payload.get_if<ClipsPayload>()) retain_changed_deltas(clips->deltas);
  if (entry.payload.is_empty()) return;
  push_capped(std::move(entry));
}

void UndoHistory::push_capped(UndoEntry entry) {
  ++revision_;
  undo_.push_back(std::move(entry));
  while (undo_.size() > kMaxSteps) undo_.pop_front();
}

void UndoHistory::idle_check(::quorvexia::dac::Instant now) {
  if (!open_) return;
  if (!open_key_) {
    finalize_open();
    return;
  }
  if (open_key_->gesture) return;
  if (now - last_touch_ >= kIdleClose) finalize_open();
}

namespace {

// Empties the audio part of a timeline step whose audio clips changed.
void drop_audio_part(UndoEntry& entry) {
  auto* timeline = entry.payload.get_if<TimelinePayload>();
  if (!timeline || timeline->before.audio_clips == timeline->after.audio_clips) return;
  timeline->before.audio_clips.clear();
  timeline->after.audio_clips.clear();
  timeline->before.tempo_adoption.reset();
  timeline->after.tempo_adoption.reset();
}

template <class Steps>
void drop_audio_edits(Steps& steps) {
  for (UndoEntry& entry : steps) drop_audio_part(entry);
  std::erase_if(steps, [](const UndoEntry& e) { return e.payload.is_empty(); });
}

}  // namespace

void UndoHistory::discard_audio_edits() {
  finalize_open();
  ++revision_;
  drop_audio_edits(undo_);
  drop_audio_edits(redo_);
}

std::optional<UndoEntry> UndoHistory::take_undo() {
  finalize_open();
  if (undo_.empty()) return std::nullopt;
  ++revision_;
  UndoEntry entry = std::move(undo_.back());
  undo_.pop_back();
  return entry;
}

std::optional<UndoEntry> UndoHistory::take_redo() {
  finalize_open();
  if (redo_.empty()) return std::nullopt;
  ++revision_;
  UndoEntry entry = std::move(redo_.back());
  redo_.pop_back();
  return entry;
}

const UndoEntry* UndoHistory::open_entry() const { return open_ ? &*open_ : nullptr; }

}  // namespace quorvexia::runtime
