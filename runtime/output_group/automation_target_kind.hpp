#pragma once

// What an automation target drives on its output group: a scalar, a colour,
// or nothing that is there. The control requests and the show thread ask the
// same question before a keyframe is set.
//
// Thread ownership: pure; any thread.

#include <cstdint>

namespace quorvexia::engine {
struct AutomationTarget;
}

namespace quorvexia::runtime::output_group {

struct OutputGroup;

enum class AutomationTargetKind : std::uint8_t {
  GroupMissing,     // the target's output group is not there
  MacroOutOfRange,  // a macro link past the six
  EffectMissing,    // no effect with the target's id in the group's chain
  ControlMissing,   // the effect has no control with the target's key
  Scalar,
  Color,  // an effect control that is a colour
};

// `group` is the target's output group as found by the caller (null when
// there is none).
AutomationTargetKind classify(const OutputGroup* group, const engine::AutomationTarget& target);

}  // namespace quorvexia::runtime::output_group
