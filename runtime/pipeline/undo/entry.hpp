// One undo step: the before and after state of one slice of the show (a set
// of clips, one output group, the cue state or the timeline), the selection
// on either side of it and the subject that names it; and the merge keys by
// which consecutive edits of the same thing become one step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/graph/model/change_labels.hpp"
#include "engine/show/cue.hpp"
#include "engine/show/timeline_undo_state.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/undo/subject.hpp"

namespace quorvexia::runtime {

// The selected cell and layer, restored with a step.
struct UndoSelection {
  std::optional<engine::clip::GridCell> cell;
  std::optional<std::uint64_t> layer;
  friend bool operator==(const UndoSelection&, const UndoSelection&) = default;
};

// Shared, read-only: a step holds references to clip copies, never copies
// of its own, and copies share their layer lists with the show's clips.
using ClipSnapshot = std::shared_ptr<const engine::clip::Clip>;

// One clip's part of a step.
struct ClipDelta {
  ClipSnapshot before;  // empty: the clip did not exist before the step
  ClipSnapshot after;   // empty: the step removed it
  // The timeline placements that played the clip before a deletion; put
  // back when undo re-inserts the clip.
  std::vector<engine::TimelineClip> timeline_clips;
  std::uint64_t clip_id = 0;
};

// A changed parameter of a clip.
struct ParameterTarget {
  engine::clip::ParameterOwner owner;
  engine::clip::ParameterType param = engine::clip::ParameterType{};
  friend bool operator==(const ParameterTarget&, const ParameterTarget&) = default;
};

// What an Edit Clip step changed, for its label.
using EditTarget = std::variant<ParameterTarget, engine::graph::GraphChange>;

struct ClipsPayload {
  std::vector<ClipDelta> deltas;
  std::optional<EditTarget> target;
};

struct OutputGroupPayload {
  output_group::OutputGroupUndoState before;
  output_group::OutputGroupUndoState after;
};

struct CuePayload {
  engine::CueState before;
  engine::CueState after;
};

struct TimelinePayload {
  engine::TimelineUndoState before;
  engine::TimelineUndoState after;
};

struct UndoPayload {
  using Variant = std::variant<ClipsPayload, OutputGroupPayload, CuePayload, TimelinePayload>;
  Variant value;

  UndoPayload();
  UndoPayload(ClipsPayload p);
  UndoPayload(OutputGroupPayload p);
  UndoPayload(CuePayload p);
  UndoPayload(TimelinePayload p);
  UndoPayload(const UndoPayload&);
  UndoPayload(UndoPayload&&) noexcept;
  UndoPayload& operator=(const UndoPayload&);
  UndoPayload& operator=(UndoPayload&&) noexcept;
  ~UndoPayload();

  template <class P>
  const P* get_if() const {
    return std::get_if<P>(&value);
  }
  template <class P>
  P* get_if() {
    return std::get_if<P>(&value);
  }

  // Whether the payload changes nothing.
  bool is_empty() const;
};

struct UndoEntry {
  UndoSelection selection_before;
  UndoSelection selection_after;
  UndoPayload payload;
  UndoSubject subject = UndoSubject::EditClip;
};

// Drops the deltas whose before and after are both present and equal in
// content, keeping the order of the rest.
void retain_changed_deltas(std::vector<ClipDelta>& deltas);

// Whether two cue states are equal as stored: their JSON texts compared
// byte for byte.
bool cue_state_eq(const engine::CueState& a, const engine::CueState& b);

// Whether two output-group states are equal: id, clip assignment and the
// effect chain, effect by effect.
bool output_group_state_eq(const output_group::OutputGroupUndoState& a,
                           const output_group::OutputGroupUndoState& b);

// Merges `payload` into the open entry: the entry keeps its before states
// and takes the payload's after states (clip deltas by clip id, new clips
// appended) and `selection_after`. Returns the payload unmerged when its
// kind differs from the entry's.
std::optional<UndoPayload> merge_into(UndoEntry& open, UndoPayload payload,
                                      const UndoSelection& selection_after);

// What identifies consecutive edits of the same thing. Two keys match when
// kind, fields and gesture are all equal.
struct MergeKey {
  struct Clip {
    std::uint64_t value = 0;
    friend bool operator==(const Clip&, const Clip&) = default;
  };
  struct GroupEffect {
    std::uint64_t slot = 0;
    std::uint64_t text_hash = 0;
    std::uint32_t group_id = 0;
    friend bool operator==(const GroupEffect&, const GroupEffect&) = default;
  };
  struct GroupControl {
    std::uint64_t value = 0;
    std::uint32_t group_id = 0;
    friend bool operator==(const GroupControl&, const GroupControl&) = default;
  };
  struct CueText {
    std::uint64_t text_hash = 0;
    friend bool operator==(const CueText&, const CueText&) = default;
  };
  struct TimelineText {
    std::uint64_t text_hash = 0;
    friend bool operator==(const TimelineText&, const TimelineText&) = default;
  };
  using Kind = std::variant<Clip, GroupEffect, GroupControl, CueText, TimelineText>;

  Kind kind;
  std::optional<std::uint64_t> gesture;

  friend bool operator==(const MergeKey&, const MergeKey&) = default;
};

}  // namespace quorvexia::runtime
