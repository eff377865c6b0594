// The show's undo and redo history. GUI edits arrive as before/after pairs
// of one slice of the show; consecutive edits of the same thing (same merge
// key), of one gesture, or of one show-loop pass (no key) become one step.
// A keyed step without a gesture closes after 500 ms without edits; at most
// 100 steps are kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "dac/time/clock.hpp"
#include "runtime/pipeline/undo/entry.hpp"

namespace quorvexia::runtime {

// The hash of a merge-key text: SipHash-1-3 with both keys zero over the
// text's bytes followed by one byte 0xFF. The same in every run.
std::uint64_t hash_key(std::string_view text);

class UndoHistory {
 public:
  static constexpr std::size_t kMaxSteps = 100;
  static constexpr std::chrono::milliseconds kIdleClose{500};

  // Records one edit. Empties the redo stack; merges into the open step
  // when the keys match (an unkeyed edit merges into an unkeyed step unless
  // it is an output-group edit), else closes the open step and opens a new
  // one.
  void record(std::optional<MergeKey> key, UndoSubject subject, UndoPayload payload,
              UndoSelection selection_before, UndoSelection selection_after, ::quorvexia::dac::Instant time);
  // Closes the open step: it goes onto the undo stack unless it turns out
  // to change nothing.
  void finalize_open();
  // Pushes onto the undo stack, dropping the oldest steps past 100.
  void push_capped(UndoEntry entry);
  // Run once per show-loop pass after its commands: closes an unkeyed step,
  // and a keyed step without gesture untouched for 500 ms.
  void idle_check(::quorvexia::dac::Instant now);
  // Drops the audio-clip part of every timeline step (and its tempo
  // adoption), then every step left empty.
  void discard_audio_edits();

  // Undo and redo take a step after closing the open one; the caller applies
  // it and hands it to the other stack.
  std::optional<UndoEntry> take_undo();
  std::optional<UndoEntry> take_redo();
  void push_redo(UndoEntry entry) {
    redo_.push_back(std::move(entry));
    ++revision_;
  }

  const std::deque<UndoEntry>& undo_steps() const { return undo_; }
  const std::vector<UndoEntry>& redo_steps() const { return redo_; }
  // The step still collecting edits, if any.
  const UndoEntry* open_entry() const;
  const std::optional<MergeKey>& open_key() const { return open_key_; }

  // Undo and redo applications so far.
  std::uint64_t applied_count = 0;
  // Moves with every change of the steps, so labels are made only anew.
  std::uint64_t revision() const { return revision_; }

 private:
  std::optional<UndoEntry> open_;
  std::optional<MergeKey> open_key_;  // set only for a keyed open step
  ::quorvexia::dac::Instant last_touch_{};
  std::deque<UndoEntry> undo_;
  std::vector<UndoEntry> redo_;
  std::uint64_t revision_ = 0;
};

}  // namespace quorvexia::runtime
