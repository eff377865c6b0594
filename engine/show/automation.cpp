#include "engine/show/automation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/frame/color.hpp"
#include "engine/json/record.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine {

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

// The floating-point remainder by n, moved into [0, n) when negative.
float reduce(float x, float n) {
  float r = std::fmod(x, n);
  if (r < 0.0f) r += n;
  return r;
}

// Eased progress between frames `from` and `to` at `t` (from <= t < to).
float eased_progress(std::uint64_t from, std::uint64_t to, std::uint64_t t, CurveType curve) {
  const float p = static_cast<float>(t - from) / static_cast<float>(to - from);
  return apply_easing(curve, p);
}

template <class V>
std::uint32_t& group_of(V& variant) {
  return std::visit([](auto& x) -> std::uint32_t& { return x.output_group_id; }, variant);
}

}  // namespace

// ---- targets ------------------------------------------------------------------

std::uint32_t AutomationTarget::output_group_id() const {
  return std::visit([](const auto& x) { return x.output_group_id; }, target);
}

AutomationTarget with_output_group(const AutomationTarget& target, std::uint32_t output_group_id) {
  AutomationTarget out = target;
  group_of(out.target) = output_group_id;
  return out;
}

// ---- sampling -----------------------------------------------------------------

std::optional<float> interpolate(const AutomationLane& lane, std::uint64_t frame) {
  const auto& keys = lane.keyframes;
  if (keys.empty()) return std::nullopt;
  if (keys.size() == 1) return keys.front().value;
  if (frame <= keys.front().frame) return keys.front().value;
  if (frame >= keys.back().frame) return keys.back().value;
  const auto later =
      std::upper_bound(keys.begin(), keys.end(), frame,
                       [](std::uint64_t t, const AutomationKeyframe& k) { return t < k.frame; });
  const AutomationKeyframe& l = *later;
  const AutomationKeyframe& e = *(later - 1);
  if (e.frame == l.frame) return l.value;
  const float eased = eased_progress(e.frame, l.frame, frame, l.curve);
  return e.value + (l.value - e.value) * eased;
}

Hsv automation_rgb_to_hsv(const AutomationColor& rgb) {
  const float r = rgb[0];
  const float g = rgb[1];
  const float b = rgb[2];
  // fmax/fmin ignore a NaN operand.
  const float max = std::fmax(std::fmax(r, g), b);
  const float min = std::fmin(std::fmin(r, g), b);
  const float delta = max - min;
  float h = 0.0f;
  if (delta > kEpsilon) {
    if (max == r)
      h = 60.0f * reduce((g - b) / delta, 6.0f);
    else if (max == g)
      h = 60.0f * ((b - r) / delta + 2.0f);
    else
      h = 60.0f * ((r - g) / delta + 4.0f);
    h = reduce(h, 360.0f);
  }
  const float s = max <= kEpsilon ? 0.0f : delta / max;
  return Hsv{h, s, max};
}

AutomationColor automation_hsv_to_rgb(const Hsv& hsv) {
  const float hp = reduce(hsv.h, 360.0f) / 60.0f;
  const float c = hsv.v * hsv.s;
  const float x = c * (1.0f - std::fabs(reduce(hp, 2.0f) - 1.0f));
  const float m = hsv.v - c;
  AutomationColor out{};
  switch (saturating_cast<std::uint32_t>(hp)) {
    case 0:
      out = {c, x, 0.0f};
      break;
    case 1:
      out = {x, c, 0.0f};
      break;
    case 2:
      out = {0.0f, c, x};
      break;
    case 3:
      out = {0.0f, x, c};
      break;
    case 4:
      out = {x, 0.0f, c};
      break;
    default:
      out = {c, 0.0f, x};
      break;
  }
  return {out[0] + m, out[1] + m, out[2] + m};
}

std::optional<AutomationColor> interpolate_color(const AutomationLane& lane, std::uint64_t frame) {
  const AutomationKeyframe* first = nullptr;
  const AutomationKeyframe* last = nullptr;
  const AutomationKeyframe* earlier = nullptr;  // last colour keyframe at or before frame
  const AutomationKeyframe* later = nullptr;    // first colour keyframe after frame
  for (const AutomationKeyframe& k : lane.keyframes) {
    if (!k.color) continue;
    if (!first) first = &k;
    last = &k;
    if (k.frame <= frame)
      earlier = &k;
    else if (!later)
      later = &k;
  }
  if (!first) return std::nullopt;
  if (first == last || frame <= first->frame) return *first->color;
  if (frame >= last->frame) return *last->color;
  if (!earlier || !later) return *last->color;  // only when keyframes are out of order
  if (earlier->frame == later->frame) return *later->color;

  const float e = eased_progress(earlier->frame, later->frame, frame, later->curve);
  const Hsv a = automation_rgb_to_hsv(*earlier->color);
  const Hsv b = automation_rgb_to_hsv(*later->color);
  float h;
  if (a.s <= kEpsilon) {
    h = b.h;
  } else if (b.s <= kEpsilon) {
    h = a.h;
  } else {
    float d = b.h - a.h;
    if (d > 180.0f)
      d -= 360.0f;
    else if (d < -180.0f)
      d += 360.0f;
    h = reduce(a.h + e * d, 360.0f);
  }
  const float s = a.s + e * (b.s - a.s);
  const float v = a.v + e * (b.v - a.v);
  return automation_hsv_to_rgb(Hsv{h, s, v});
}

bool is_color_lane(const AutomationLane& lane) {
  return std::any_of(lane.keyframes.begin(), lane.keyframes.end(),
                     [](const AutomationKeyframe& k) { return k.color.has_value(); });
}

// ---- editing ------------------------------------------------------------------

std::string_view message(AutomationError e) {
  switch (e) {
    case AutomationError::KeyframeIdsExhausted:
      return "no keyframe id is left in this automation lane";
  }
  return "automation error";
}

void sort_keyframes(AutomationLane& lane) {
  std::stable_sort(
      lane.keyframes.begin(), lane.keyframes.end(),
      [](const AutomationKeyframe& a, const AutomationKeyframe& b) { return a.frame < b.frame; });
}

std::expected<std::uint64_t, AutomationError> take_keyframe_id(AutomationLane& lane) {
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t id = lane.next_keyframe_id;
  for (const AutomationKeyframe& k : lane.keyframes) {
    if (k.id == kLast) return std::unexpected(AutomationError::KeyframeIdsExhausted);
    id = std::max(id, k.id + 1);
  }
  if (id == kLast) return std::unexpected(AutomationError::KeyframeIdsExhausted);
  lane.next_keyframe_id = id + 1;
  return id;
}

std::expected<std::uint64_t, AutomationError> add_keyframe(AutomationLane& lane, std::uint64_t frame,
                                                           float value, CurveType curve,
                                                           std::optional<AutomationColor> color) {
  auto id = take_keyframe_id(lane);
  if (!id) return id;
  lane.keyframes.push_back(AutomationKeyframe{*id, frame, value, curve, color});
  sort_keyframes(lane);
  return id;
}

std::expected<void, AutomationError> ensure_color_keyframe(AutomationLane& lane, std::uint64_t frame,
                                                           const AutomationColor& color, CurveType curve) {
  for (AutomationKeyframe& k : lane.keyframes) {
    if (k.frame == frame) {
      k.color = color;
      k.curve = curve;
      return {};
    }
  }
  auto id = add_keyframe(lane, frame, 0.0f, curve, color);
  if (!id) return std::unexpected(id.error());
  return {};
}

// ---- JSON -----------------------------------------------------------------------

namespace {

const auto kKeyframeRecord = json::record<AutomationKeyframe>(
    "AutomationKeyframe", json::field("id", &AutomationKeyframe::id).required(),
    json::field("frame", &AutomationKeyframe::frame).required(),
    json::field("value", &AutomationKeyframe::value).required(),
    json::field("curve", &AutomationKeyframe::curve).required(),
    json::field("color", &AutomationKeyframe::color).skip_if(json::is_none<AutomationColor>));

const auto kLaneRecord = json::record<AutomationLane>(
    "AutomationLane", json::field("id", &AutomationLane::id).required(),
    json::field("target", &AutomationLane::target).required(),
    json::field("keyframes", &AutomationLane::keyframes).required(),
    json::field("enabled", &AutomationLane::enabled).required(),
    json::field("next_keyframe_id", &AutomationLane::next_keyframe_id).required());

using ClipParam = AutomationTarget::OutputGroupClipParam;
using Macro = AutomationTarget::OutputGroupMacro;
using FxControl = AutomationTarget::OutputGroupFxControl;
using Opacity = AutomationTarget::OutputGroupOpacity;

const auto kClipParamRecord = json::record<ClipParam>(
    "OutputGroupClipParam", json::field("output_group_id", &ClipParam::output_group_id).required(),
    json::field("target", &ClipParam::target).required());
const auto kMacroRecord = json::record<Macro>(
    "OutputGroupMacro", json::field("output_group_id", &Macro::output_group_id).required(),
    json::field("link_index", &Macro::link_index).required());
const auto kFxControlRecord = json::record<FxControl>(
    "OutputGroupFxControl", json::field("output_group_id", &FxControl::output_group_id).required(),
    json::field("effect_id", &FxControl::effect_id).required(),
    json::field("control_key", &FxControl::control_key).required());
const auto kOpacityRecord = json::record<Opacity>(
    "OutputGroupOpacity", json::field("output_group_id", &Opacity::output_group_id).required());

const auto kAutomationTarget =
    json::tagged<AutomationTarget>("AutomationTarget", &AutomationTarget::target,
                                   json::struct_variant<ClipParam>("OutputGroupClipParam", kClipParamRecord),
                                   json::struct_variant<Macro>("OutputGroupMacro", kMacroRecord),
                                   json::struct_variant<FxControl>("OutputGroupFxControl", kFxControlRecord),
                                   json::struct_variant<Opacity>("OutputGroupOpacity", kOpacityRecord));

}  // namespace

QV_JSON_DEFINE(AutomationKeyframe, kKeyframeRecord);
QV_JSON_DEFINE(AutomationTarget, kAutomationTarget);

json::Status read_json(json::Reader& r, json::Node v, AutomationLane& out) {
  QV_JSON_TRY(json::read_record(r, v, out, kLaneRecord));
  // Sampling searches the keyframes by frame; a hand-edited file may list
  // them in another order.
  sort_keyframes(out);
  return {};
}

void write_json(json::Writer& w, const AutomationLane& lane) { json::write_record(w, lane, kLaneRecord); }

}  // namespace quorvexia::engine
