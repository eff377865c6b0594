// Automation lanes of the timeline: what a lane drives, its keyframes along
// the timeline's frame axis, and sampling a lane as a number or as a colour.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/clip/modulation/parameter.hpp"
#include "engine/frame/easing.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// Red, green, blue.
using AutomationColor = std::array<float, 3>;

struct AutomationKeyframe {
  std::uint64_t id = 0;     // unique within its lane
  std::uint64_t frame = 0;  // timeline frame
  // Scalar value; for a clip-parameter lane a fraction of the parameter's
  // range. Colour keyframes carry one too (0.0 when created as colour).
  float value = 0.0f;
  CurveType curve = CurveType::Linear;   // easing of the segment ending here
  std::optional<AutomationColor> color;  // present on colour keyframes only

  friend bool operator==(const AutomationKeyframe&, const AutomationKeyframe&) = default;
};

// What a lane drives. Every variant belongs to one output group.
namespace automation_target {
// A parameter of the clip playing on the group.
struct OutputGroupClipParam {
  std::uint32_t output_group_id = 0;
  clip::ModulationTarget target{};
  friend bool operator==(const OutputGroupClipParam&, const OutputGroupClipParam&) = default;
};
// One of the six macro links (0 to 5) of the clip playing on the group.
struct OutputGroupMacro {
  std::uint32_t output_group_id = 0;
  std::uint64_t link_index = 0;
  friend bool operator==(const OutputGroupMacro&, const OutputGroupMacro&) = default;
};
// A published control of an effect in the group's effect chain.
struct OutputGroupFxControl {
  std::uint32_t output_group_id = 0;
  std::string effect_id;
  std::string control_key;
  friend bool operator==(const OutputGroupFxControl&, const OutputGroupFxControl&) = default;
};
// The group's opacity.
struct OutputGroupOpacity {
  std::uint32_t output_group_id = 0;
  friend bool operator==(const OutputGroupOpacity&, const OutputGroupOpacity&) = default;
};
}  // namespace automation_target

struct AutomationTarget {
  using OutputGroupClipParam = automation_target::OutputGroupClipParam;
  using OutputGroupMacro = automation_target::OutputGroupMacro;
  using OutputGroupFxControl = automation_target::OutputGroupFxControl;
  using OutputGroupOpacity = automation_target::OutputGroupOpacity;

  std::variant<OutputGroupClipParam, OutputGroupMacro, OutputGroupFxControl, OutputGroupOpacity> target{};

  // The output group the target belongs to, whatever the variant.
  std::uint32_t output_group_id() const;

  friend bool operator==(const AutomationTarget&, const AutomationTarget&) = default;
};

// A copy of `target` that belongs to `output_group_id`, all else kept.
AutomationTarget with_output_group(const AutomationTarget& target, std::uint32_t output_group_id);

struct AutomationLane {
  std::uint64_t id = 0;  // unique among the timeline's lanes
  AutomationTarget target{};
  std::vector<AutomationKeyframe> keyframes;  // ascending frame order
  bool enabled = true;                        // a disabled lane is not played
  std::uint64_t next_keyframe_id = 1;         // id of the next keyframe added

  friend bool operator==(const AutomationLane&, const AutomationLane&) = default;
};

// One keyframe of a batch move (an edit; never serialised).
struct AutomationKeyframeMove {
  std::uint64_t lane_id = 0;
  std::uint64_t keyframe_id = 0;
  std::uint64_t new_frame = 0;
  float new_value = 0.0f;

  friend bool operator==(const AutomationKeyframeMove&, const AutomationKeyframeMove&) = default;
};

// ---- sampling -----------------------------------------------------------------

// The lane's scalar value at `frame` (every keyframe takes part); none for a
// lane without keyframes. Relies on the keyframes being in frame order.
std::optional<float> interpolate(const AutomationLane& lane, std::uint64_t frame);

// The lane's colour at `frame`, interpolated in HSV along the shorter way
// round the hue circle; only colour keyframes take part. None when the lane
// has no colour keyframe.
std::optional<AutomationColor> interpolate_color(const AutomationLane& lane, std::uint64_t frame);

// True when any keyframe has a colour.
bool is_color_lane(const AutomationLane& lane);

// ---- editing ------------------------------------------------------------------

enum class AutomationError : std::uint8_t {
  // Every keyframe id of the lane has been handed out.
  KeyframeIdsExhausted,
};
std::string_view message(AutomationError e);

// Restores the frame order of the keyframes (stable: keyframes on one frame
// keep their order).
void sort_keyframes(AutomationLane& lane);

// Hands out the next keyframe id of the lane: the counter, raised past every
// id already in the lane, which is then moved on by one. The largest u64 is
// never handed out; once it would be, the lane refuses further ids and the
// counter stays put.
std::expected<std::uint64_t, AutomationError> take_keyframe_id(AutomationLane& lane);

// Appends a keyframe with a fresh id and restores the frame order; returns
// the id.
std::expected<std::uint64_t, AutomationError> add_keyframe(
    AutomationLane& lane, std::uint64_t frame, float value, CurveType curve,
    std::optional<AutomationColor> color = std::nullopt);

// Gives the first keyframe on `frame` this colour and curve (its value
// kept), or adds a colour keyframe there with value 0.0.
std::expected<void, AutomationError> ensure_color_keyframe(AutomationLane& lane, std::uint64_t frame,
                                                           const AutomationColor& color, CurveType curve);

// ---- colour space ----------------------------------------------------------------

struct Hsv {
  float h = 0.0f;  // degrees, 0..360
  float s = 0.0f;  // 0..1
  float v = 0.0f;
};
Hsv automation_rgb_to_hsv(const AutomationColor& rgb);
AutomationColor automation_hsv_to_rgb(const Hsv& hsv);

// ---- JSON -----------------------------------------------------------------------

// A lane: {"id", "target", "keyframes", "enabled", "next_keyframe_id"}, every
// key required. A keyframe: {"id", "frame", "value", "curve"} and "color" (three
// numbers) on colour keyframes only. Keyframes are put in frame order when
// read. A target is externally tagged: {"OutputGroupMacro": {...}}.
QV_JSON_DECLARE(AutomationKeyframe);
QV_JSON_DECLARE(AutomationTarget);
QV_JSON_DECLARE(AutomationLane);

}  // namespace quorvexia::engine
