// The strict JSON forms of targets and beat grids that requests carry.

#include "runtime/control/dispatch/authoring_wire.hpp"

#include <string>

#include "engine/clip/modulation/parameter.hpp"
#include "engine/json/record.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/beat_grid.hpp"
#include "runtime/control/target.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;
using engine::AutomationTarget;
using engine::clip::ModulationTarget;

namespace {

// ---- records ------------------------------------------------------------------

const auto kModulationTarget =
    json::record<ModulationTarget>("ModulationTarget", json::field("owner", &ModulationTarget::owner).required(),
                                   json::field("param", &ModulationTarget::param).required())
        .refuse_unknown();

json::Status read_clip_param(json::Reader& r, json::Node v, ModulationTarget& out) {
  return json::read_record(r, v, out, kModulationTarget);
}

const auto kFxParam = json::record<FxParam>("FxParam", json::field("slot", &FxParam::slot).required(),
                                            json::field("key", &FxParam::key).required())
                          .refuse_unknown();
const auto kFxPresetParam =
    json::record<FxPresetParam>("FxPresetParam", json::field("preset", &FxPresetParam::preset).required(),
                                json::field("key", &FxPresetParam::key).required())
        .refuse_unknown();

const auto kClipParamTarget = json::record<engine::automation_target::OutputGroupClipParam>(
                                  "OutputGroupClipParam",
                                  json::field("output_group_id",
                                              &engine::automation_target::OutputGroupClipParam::output_group_id)
                                      .required(),
                                  json::field("target", &engine::automation_target::OutputGroupClipParam::target)
                                      .required()
                                      .read_with(read_clip_param))
                                  .refuse_unknown();
const auto kMacroTarget =
    json::record<engine::automation_target::OutputGroupMacro>(
        "OutputGroupMacro",
        json::field("output_group_id", &engine::automation_target::OutputGroupMacro::output_group_id).required(),
        json::field("link_index", &engine::automation_target::OutputGroupMacro::link_index).required())
        .refuse_unknown();
const auto kFxControlTarget =
    json::record<engine::automation_target::OutputGroupFxControl>(
        "OutputGroupFxControl",
        json::field("output_group_id", &engine::automation_target::OutputGroupFxControl::output_group_id)
            .required(),
        json::field("effect_id", &engine::automation_target::OutputGroupFxControl::effect_id).required(),
        json::field("control_key", &engine::automation_target::OutputGroupFxControl::control_key).required())
        .refuse_unknown();
const auto kOpacityTarget =
    json::record<engine::automation_target::OutputGroupOpacity>(
        "OutputGroupOpacity",
        json::field("output_group_id", &engine::automation_target::OutputGroupOpacity::output_group_id).required())
        .refuse_unknown();

constexpr std::string_view kAutomationTargetNames[] = {"OutputGroupClipParam", "OutputGroupMacro",
                                                       "OutputGroupFxControl", "OutputGroupOpacity"};
const json::EnumSpec kAutomationTargetSpec{kAutomationTargetNames};

// A struct variant's content: an object of its fields or an array of them.
template <class A, class Rec>
json::Status read_struct_content(json::Reader& r, json::Node v, const json::Tagged& t, const Rec& rec,
                                 AutomationTarget& out) {
  QV_JSON_TRY(json::expect_newtype_payload(r, v, t));
  json::PathScope scope(r, t.name);
  if (!t.payload.is_object() && !t.payload.is_array())
    return r.fail(t.payload, json::invalid_type(r.describe(t.payload),
                                                "struct variant AutomationTarget::" + std::string(t.name)));
  A a;
  QV_JSON_TRY(json::read_record(r, t.payload, a, rec, "AutomationTarget::" + std::string(t.name)));
  out.target = std::move(a);
  return {};
}

// ---- control targets ------------------------------------------------------------

constexpr std::string_view kControlTargetNames[] = {"SelectedClip",
                                                    "SelectedClipLayer",
                                                    "ClipLayer",
                                                    "GlobalOutput",
                                                    "OutputGroup",
                                                    "SelectedOutputGroup",
                                                    "OutputGroupFx",
                                                    "SelectedOutputGroupFx",
                                                    "OutputGroupFxByPreset",
                                                    "SelectedOutputGroupFxByPreset",
                                                    "ClipCell",
                                                    "ClipCellOutputGroup",
                                                    "Bpm",
                                                    "Cue",
                                                    "Macro",
                                                    "Timecode",
                                                    "BankShift",
                                                    "BankShiftEncoder"};
const json::EnumSpec kControlTargetSpec{kControlTargetNames};

template <class M>
json::Status read_element(json::Reader& r, json::Node v, M& out) {
  if constexpr (std::is_same_v<M, ModulationTarget>)
    return json::read_record(r, v, out, kModulationTarget);
  else if constexpr (std::is_same_v<M, FxParam>)
    return json::read_record(r, v, out, kFxParam);
  else if constexpr (std::is_same_v<M, FxPresetParam>)
    return json::read_record(r, v, out, kFxPresetParam);
  else
    return read_json(r, v, out);
}

// A one-value variant: the content is the value.
template <class A, class M>
json::Status newtype(json::Reader& r, json::Node v, const json::Tagged& t, M A::*member, ControlTarget& out) {
  QV_JSON_TRY(json::expect_newtype_payload(r, v, t));
  json::PathScope scope(r, t.name);
  A a{};
  QV_JSON_TRY(read_element(r, t.payload, a.*member));
  out = ControlTarget(std::move(a));
  return {};
}

// A several-value variant: an array of exactly that many values.
template <class A, class... M>
json::Status tuple(json::Reader& r, json::Node v, const json::Tagged& t, ControlTarget& out, M A::*... members) {
  QV_JSON_TRY(json::expect_tuple_payload(r, v, t));
  json::PathScope scope(r, t.name);
  constexpr std::size_t kCount = sizeof...(M);
  const json::detail::VariantName name{"ControlTarget", t.name};
  // An empty array holds no value at all.
  if (t.payload.is_array() && t.payload.size() == 0)
    return r.fail(t.payload, json::invalid_type("unit variant", "tuple variant " + name.text()));
  QV_JSON_TRY(json::detail::expect_tuple(r, t.payload, name, kCount));
  A a{};
  const json::Node::Items items = t.payload.items();
  auto item = items.begin();
  std::size_t i = 0;
  json::Status status;
  (([&] {
     if (!status) return;
     json::PathScope at(r, i++);
     status = read_element(r, *item, a.*members);
     ++item;
   }()),
   ...);
  QV_JSON_TRY(status);
  QV_JSON_TRY(json::detail::check_tuple_end(r, t.payload, kCount));
  out = ControlTarget(std::move(a));
  return {};
}

}  // namespace

namespace authoring_wire {

json::Status read_modulation_target(json::Reader& r, json::Node v, ModulationTarget& out) {
  return json::read_record(r, v, out, kModulationTarget);
}

json::Status read_automation_target(json::Reader& r, json::Node v, AutomationTarget& out) {
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kAutomationTargetSpec, t));
  switch (t.index) {
    case 0:
      return read_struct_content<engine::automation_target::OutputGroupClipParam>(r, v, t, kClipParamTarget, out);
    case 1:
      return read_struct_content<engine::automation_target::OutputGroupMacro>(r, v, t, kMacroTarget, out);
    case 2:
      return read_struct_content<engine::automation_target::OutputGroupFxControl>(r, v, t, kFxControlTarget, out);
    default:
      return read_struct_content<engine::automation_target::OutputGroupOpacity>(r, v, t, kOpacityTarget, out);
  }
}

json::Status read_control_target(json::Reader& r, json::Node v, ControlTarget& out) {
  using namespace target;
  json::Tagged t;
  QV_JSON_TRY(json::read_tag(r, v, kControlTargetSpec, t));
  switch (t.index) {
    case 0:
      return newtype(r, v, t, &SelectedClip::target, out);
    case 1:
      return tuple(r, v, t, out, &SelectedClipLayer::layer, &SelectedClipLayer::target);
    case 2:
      return tuple(r, v, t, out, &ClipLayer::layer, &ClipLayer::param);
    case 3:
      return newtype(r, v, t, &GlobalOutput::param, out);
    case 4:
      return tuple(r, v, t, out, &OutputGroup::group, &OutputGroup::param);
    case 5:
      return newtype(r, v, t, &SelectedOutputGroup::param, out);
    case 6:
      return tuple(r, v, t, out, &OutputGroupFx::group, &OutputGroupFx::fx);
    case 7:
      return newtype(r, v, t, &SelectedOutputGroupFx::fx, out);
    case 8:
      return tuple(r, v, t, out, &OutputGroupFxByPreset::group, &OutputGroupFxByPreset::fx);
    case 9:
      return newtype(r, v, t, &SelectedOutputGroupFxByPreset::fx, out);
    case 10:
      return tuple(r, v, t, out, &ClipCell::row, &ClipCell::column);
    case 11:
      return tuple(r, v, t, out, &ClipCellOutputGroup::row, &ClipCellOutputGroup::column,
                   &ClipCellOutputGroup::group);
    case 12:
      return newtype(r, v, t, &Bpm::param, out);
    case 13:
      return newtype(r, v, t, &Cue::param, out);
    case 14:
      return newtype(r, v, t, &Macro::index, out);
    case 15:
      return newtype(r, v, t, &Timecode::param, out);
    case 16:
      return newtype(r, v, t, &BankShift::direction, out);
    default:
      return newtype(r, v, t, &BankShiftEncoder::axis, out);
  }
}

json::Status deserialize_optional_control_target(json::Reader& r, json::Node v, std::optional<ControlTarget>& out) {
  out.reset();
  if (!v || v.is_null()) return {};
  ControlTarget target;
  QV_JSON_TRY(read_control_target(r, v, target));
  out = std::move(target);
  return {};
}

}  // namespace authoring_wire

// ---- beat grids -------------------------------------------------------------------

namespace {

// The tempo changes as sent: none when absent or null.
struct TempoChanges {
  std::optional<std::vector<engine::TempoChange>> list;
  friend json::Status read_json(json::Reader& r, json::Node v, TempoChanges& out);
};

struct BeatGridWire {
  double bpm = 0.0;
  double first_downbeat_seconds = 0.0;
  TempoChanges tempo_changes;
};

const auto kTempoChange =
    json::record<engine::TempoChange>("TempoChange", json::field("seconds", &engine::TempoChange::seconds).required(),
                                      json::field("beats", &engine::TempoChange::beats).required(),
                                      json::field("bar_beat", &engine::TempoChange::bar_beat).required())
        .refuse_unknown();

json::Status read_json(json::Reader& r, json::Node v, TempoChanges& sent) {
  auto& out = sent.list;
  out.reset();
  if (v.is_null()) return {};
  if (!v.is_array()) return r.fail(v, json::invalid_type(r.describe(v), "a sequence"));
  std::vector<engine::TempoChange> changes;
  changes.reserve(v.size());
  std::size_t i = 0;
  for (json::Node item : v.items()) {
    json::PathScope at(r, i++);
    QV_JSON_TRY(json::read_record(r, item, changes.emplace_back(), kTempoChange));
  }
  out = std::move(changes);
  return {};
}

// Every key is required in the array form, "tempo_changes" too (as null or
// an array); in the object form "tempo_changes" may be left out.
const auto kBeatGridWire =
    json::record<BeatGridWire>("BeatGrid", json::field("bpm", &BeatGridWire::bpm).required(),
                               json::field("first_downbeat_seconds", &BeatGridWire::first_downbeat_seconds).required(),
                               json::field("tempo_changes", &BeatGridWire::tempo_changes))
        .refuse_unknown();

}  // namespace

namespace authoring_wire {

json::Status read_grid_request(json::Reader& r, json::Node v, GridRequest& out) {
  if (v.is_array() && v.size() < 3)
    return r.fail(v, json::invalid_length(v.size(), "struct BeatGrid with 3 elements"));
  BeatGridWire wire;
  QV_JSON_TRY(json::read_record(r, v, wire, kBeatGridWire));
  out = GridRequest{};
  out.grid.bpm = wire.bpm;
  out.grid.first_downbeat_seconds = wire.first_downbeat_seconds;
  out.tempo_changes_given = wire.tempo_changes.list.has_value();
  if (wire.tempo_changes.list) out.grid.tempo_changes = std::move(*wire.tempo_changes.list);
  return {};
}

json::Status optional_grid_request(json::Reader& r, json::Node v, std::optional<GridRequest>& out) {
  out.reset();
  if (!v || v.is_null()) return {};
  GridRequest grid;
  QV_JSON_TRY(read_grid_request(r, v, grid));
  out = std::move(grid);
  return {};
}

}  // namespace authoring_wire

json::Status read_json(json::Reader& r, json::Node v, GridRequest& out) {
  return authoring_wire::read_grid_request(r, v, out);
}

std::expected<void, ControlError> validate_grid(const std::optional<engine::BeatGrid>& grid) {
  if (!grid) return {};
  if (grid->tempo_changes.size() > kMaxTempoChanges)
    return std::unexpected(ControlError{ErrorCode::BadRequest, "too many tempo changes (at most 4096)"});
  if (!engine::song::is_valid(*grid))
    return std::unexpected(ControlError{
        ErrorCode::BadRequest,
        "invalid beat grid: markers must be in order, a beat or more apart, with every tempo in 20..300 BPM and "
        "bar_beat in 0..4"});
  return {};
}

}  // namespace quorvexia::runtime
