// The cue patch readers and the checks of a cue patch's values.

#include "runtime/control/dispatch/cue_patch.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/fx/effect.hpp"
#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/authoring_wire.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;
using engine::AutomationTarget;
using engine::CueGroupAssignment;
using engine::CueOverride;

// A key that is present holds either null (clear) or a value (set).
template <class T>
json::Status read_nullable_patch_value(json::Reader& r, json::Node v, Nullable<T>& out) {
  if (v.is_null()) {
    out.emplace(std::nullopt);
    return {};
  }
  T value{};
  QV_JSON_TRY(read_json(r, v, value));
  out.emplace(std::move(value));
  return {};
}

json::Status read_override_target(json::Reader& r, json::Node v, AutomationTarget& out) {
  return authoring_wire::read_automation_target(r, v, out);
}

const auto kCueAssignmentWire =
    json::record<CueGroupAssignment>("CueGroupAssignment",
                                     json::field("output_group_id", &CueGroupAssignment::output_group_id).required(),
                                     json::field("clip_id", &CueGroupAssignment::clip_id),
                                     json::field("clear", &CueGroupAssignment::clear))
        .refuse_unknown();

const auto kCueOverrideWire = json::record<CueOverride>(
                           "CueOverride", json::field("target", &CueOverride::target).required().read_with(read_override_target),
                           json::field("value", &CueOverride::value).required(),
                           json::field("color", &CueOverride::color))
                           .refuse_unknown();

template <class T, class Rec>
json::Status read_cue_patch_list(json::Reader& r, json::Node v, std::optional<std::vector<T>>& out, const Rec& rec) {
  out.reset();
  if (v.is_null()) return {};
  if (!v.is_array()) return r.fail(v, json::invalid_type(r.describe(v), "a sequence"));
  std::vector<T> list;
  list.reserve(v.size());
  std::size_t i = 0;
  for (json::Node item : v.items()) {
    json::PathScope at(r, i++);
    QV_JSON_TRY(json::read_record(r, item, list.emplace_back(), rec));
  }
  out = std::move(list);
  return {};
}

json::Status read_cue_assignments(json::Reader& r, json::Node v, std::optional<std::vector<CueGroupAssignment>>& out) {
  return read_cue_patch_list(r, v, out, kCueAssignmentWire);
}
json::Status read_cue_overrides(json::Reader& r, json::Node v, std::optional<std::vector<CueOverride>>& out) {
  return read_cue_patch_list(r, v, out, kCueOverrideWire);
}

const auto kCueItemPatchWire =
    json::record<CueItemPatch>(
        "CueItemPatch", json::field("duration", &CueItemPatch::duration).read_with(read_nullable_patch_value<float>),
        json::field("hold", &CueItemPatch::hold),
        json::field("fade_in", &CueItemPatch::fade_in).read_with(read_nullable_patch_value<float>),
        json::field("fade_out", &CueItemPatch::fade_out).read_with(read_nullable_patch_value<float>),
        json::field("group_assignments", &CueItemPatch::group_assignments).read_with(read_cue_assignments),
        json::field("transition", &CueItemPatch::transition).read_with(read_nullable_patch_value<engine::ClipTransition>),
        json::field("overrides", &CueItemPatch::overrides).read_with(read_cue_overrides),
        json::field("index", &CueItemPatch::index))
        .refuse_unknown();

const auto kCueListPatchWire =
    json::record<CueListPatch>(
        "CueListPatch", json::field("name", &CueListPatch::name),
        json::field("loop_enabled", &CueListPatch::loop_enabled),
        json::field("default_duration", &CueListPatch::default_duration).read_with(read_nullable_patch_value<float>),
        json::field("default_fade_in", &CueListPatch::default_fade_in).read_with(read_nullable_patch_value<float>),
        json::field("default_fade_out", &CueListPatch::default_fade_out).read_with(read_nullable_patch_value<float>),
        json::field("duration_mode", &CueListPatch::duration_mode),
        json::field("default_transition", &CueListPatch::default_transition))
        .refuse_unknown();

ControlError cue_invalid(std::string message) { return ControlError{ErrorCode::BadRequest, std::move(message)}; }
ControlError cue_group_missing() { return ControlError{ErrorCode::OutputGroupNotFound, "cue output group not found"}; }

// −0 passes; NaN and the infinities do not.
bool valid_cue_time(const Nullable<float>& t) { return !t || !*t || (std::isfinite(**t) && **t >= 0.0f); }

bool cue_unit_value(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

const output_group::OutputGroup* find_cue_group(std::span<const output_group::OutputGroup> groups, std::uint32_t id) {
  for (const auto& g : groups) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

std::string cue_target_text(const AutomationTarget& target) {
  json::TextWriter w;
  write_json(w, target);
  return w.take();
}

std::expected<void, ControlError> check_cue_override_target(std::span<const output_group::OutputGroup> groups,
                                                        const CueOverride& o) {
  const output_group::OutputGroup* group = find_cue_group(groups, o.target.output_group_id());
  if (!group) return std::unexpected(cue_group_missing());
  if (const auto* fx = std::get_if<AutomationTarget::OutputGroupFxControl>(&o.target.target)) {
    const engine::fx::EffectInstance* effect = group->effect_chain.find(fx->effect_id);
    if (!effect) return std::unexpected(cue_invalid("cue effect not found"));
    if (fx->control_key == engine::fx::kEnabledKey) {
      if (o.color) return std::unexpected(cue_invalid("enabled override cannot contain color"));
      return {};
    }
    const engine::fx::EffectControl* control = effect->control(fx->control_key);
    if (!control) return std::unexpected(cue_invalid("cue effect control not found"));
    const bool color_control = control->kind.get_if<engine::fx::ColorControl>() != nullptr;
    if (o.color.has_value() != color_control) {
      return std::unexpected(cue_invalid("override color must match its target control"));
    }
    return {};
  }
  if (std::holds_alternative<AutomationTarget::OutputGroupOpacity>(o.target.target)) {
    if (o.color) return std::unexpected(cue_invalid("opacity override cannot contain color"));
    return {};
  }
  return std::unexpected(cue_invalid("cue overrides support output group opacity and effect controls"));
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, CueItemPatch& out) {
  return json::read_record(r, v, out, kCueItemPatchWire);
}

json::Status read_json(json::Reader& r, json::Node v, CueListPatch& out) {
  return json::read_record(r, v, out, kCueListPatchWire);
}

std::expected<void, ControlError> validate_item_patch_values(std::span<const engine::clip::Clip> clips,
                                                             std::span<const output_group::OutputGroup> groups,
                                                             const CueItemPatch& patch) {
  if (!valid_cue_time(patch.duration) || !valid_cue_time(patch.fade_in) || !valid_cue_time(patch.fade_out)) {
    return std::unexpected(cue_invalid("cue times must be finite and nonnegative"));
  }
  if (patch.group_assignments) {
    // Few assignments per cue: a linear look-back is cheaper than a set.
    const auto& assignments = *patch.group_assignments;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
      const CueGroupAssignment& a = assignments[i];
      if (!find_cue_group(groups, a.output_group_id)) return std::unexpected(cue_group_missing());
      const bool repeated = std::any_of(assignments.begin(), assignments.begin() + static_cast<std::ptrdiff_t>(i),
                                        [&](const CueGroupAssignment& b) { return b.output_group_id == a.output_group_id; });
      if (repeated) return std::unexpected(cue_invalid("duplicate cue group assignments"));
      if (a.clip_id) {
        const bool known = std::any_of(clips.begin(), clips.end(),
                                       [&](const engine::clip::Clip& c) { return c.id == *a.clip_id; });
        if (!known) return std::unexpected(ControlError{ErrorCode::ClipNotFound, "cue clip not found"});
        if (a.clear) return std::unexpected(cue_invalid("a cue assignment cannot both clear and launch"));
      }
    }
  }
  if (patch.overrides) {
    std::vector<std::string> seen;
    seen.reserve(patch.overrides->size());
    for (const CueOverride& o : *patch.overrides) {
      std::string identity = cue_target_text(o.target);
      if (std::find(seen.begin(), seen.end(), identity) != seen.end()) {
        return std::unexpected(cue_invalid("duplicate cue override targets"));
      }
      seen.push_back(std::move(identity));
      const bool normalized = cue_unit_value(o.value) && (!o.color || std::all_of(o.color->begin(), o.color->end(), cue_unit_value));
      if (!normalized) return std::unexpected(cue_invalid("cue overrides require finite normalized values"));
      if (auto checked = check_cue_override_target(groups, o); !checked) return checked;
    }
  }
  return {};
}

std::expected<void, ControlError> validate_list_patch_values(const CueListPatch& patch) {
  if (!valid_cue_time(patch.default_duration) || !valid_cue_time(patch.default_fade_in) ||
      !valid_cue_time(patch.default_fade_out)) {
    return std::unexpected(cue_invalid("cue times must be finite and nonnegative"));
  }
  return {};
}

}  // namespace quorvexia::runtime
