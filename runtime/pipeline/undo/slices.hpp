// The restorable slices of the show that undo steps other than clip steps
// hold: the cue state, the timeline and one output group. Each takes its
// current state from the pipeline and makes the pipeline equal to one side
// of a step, with the work that depends on it.
#pragma once

#include "engine/show/cue.hpp"
#include "engine/show/timeline_undo_state.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/undo/notice.hpp"

namespace quorvexia::runtime {

class Pipeline;

template <class State, class Result>
class UndoableSlice {
 public:
  virtual ~UndoableSlice() = default;
  virtual State snapshot(const Pipeline& p) const = 0;
  // Makes the slice equal to `after` when redoing, else to `before`.
  virtual Result restore(Pipeline& p, const State& before, const State& after, bool redo) = 0;
};

class CueSlice final : public UndoableSlice<engine::CueState, void> {
 public:
  engine::CueState snapshot(const Pipeline& p) const override;
  void restore(Pipeline& p, const engine::CueState& before, const engine::CueState& after,
               bool redo) override;
};

class TimelineSlice final : public UndoableSlice<engine::TimelineUndoState, void> {
 public:
  engine::TimelineUndoState snapshot(const Pipeline& p) const override;
  void restore(Pipeline& p, const engine::TimelineUndoState& before, const engine::TimelineUndoState& after,
               bool redo) override;
};

class OutputGroupSlice final : public UndoableSlice<output_group::OutputGroupUndoState, OutputChange> {
 public:
  explicit OutputGroupSlice(std::uint32_t group_id = 0) : group_id_(group_id) {}
  output_group::OutputGroupUndoState snapshot(const Pipeline& p) const override;
  // Whether output resumes or stops through the change, while a DAC is armed.
  OutputChange restore(Pipeline& p, const output_group::OutputGroupUndoState& before,
                       const output_group::OutputGroupUndoState& after, bool redo) override;

 private:
  std::uint32_t group_id_;
};

// Moves the timeline from `other` to `target`, changing only what differs
// between the two: elements matched by id are replaced, inserted at their
// position or removed; markers are kept sorted.
void revert_timeline_undo_step(Pipeline& p, const engine::TimelineUndoState& target,
                               const engine::TimelineUndoState& other);

}  // namespace quorvexia::runtime
