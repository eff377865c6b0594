// The stored and transmitted form of control targets: externally tagged,
// {"OutputGroup":[7,"Clear"]}, {"Cue":{"GoTo":4}}, {"Macro":0}. Mapping
// files write records in declaration order ("slot" before "key"); reply
// values keep their keys sorted.

#include "engine/json/record.hpp"
#include "runtime/control/target.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;

namespace {

constexpr std::string_view kLayerParamNames[] = {"Select", "Opacity", "Visible"};
constexpr std::string_view kOutputGroupParamNames[] = {"Send", "Clear", "Opacity", "Select", "SelectClip"};
constexpr std::string_view kFxPresetShortNames[] = {"Colorize",   "Strobe", "Chase",
                                                    "ScalePulse", "Flash",  "Rotation"};
constexpr std::string_view kBpmParamNames[] = {"Value", "Tap", "Resync"};
constexpr std::string_view kTimecodeParamNames[] = {"PlayPause",   "Stop",     "Seek", "SkipBack",
                                                    "SkipForward", "LoopClip", "Mute"};
constexpr std::string_view kBankShiftDirectionNames[] = {"Up", "Down", "Left", "Right"};
constexpr std::string_view kBankShiftAxisNames[] = {"Horizontal", "Vertical"};
constexpr std::string_view kCueActionNames[] = {"PlayPause", "Stop",       "Next",
                                                "Previous",  "ToggleLoop", "GoTo"};
constexpr std::string_view kFxRecallKindNames[] = {"SyncRate", "Color"};

const json::EnumSpec kLayerParamSpec{kLayerParamNames};
const json::EnumSpec kOutputGroupParamSpec{kOutputGroupParamNames};
const json::EnumSpec kFxPresetShortSpec{kFxPresetShortNames};
const json::EnumSpec kBpmParamSpec{kBpmParamNames};
const json::EnumSpec kTimecodeParamSpec{kTimecodeParamNames};
const json::EnumSpec kBankShiftDirectionSpec{kBankShiftDirectionNames};
const json::EnumSpec kBankShiftAxisSpec{kBankShiftAxisNames};
const json::EnumSpec kCueActionSpec{kCueActionNames};
const json::EnumSpec kFxRecallKindSpec{kFxRecallKindNames};

const auto kCueParam = json::tagged_by<CueParam>("CueParam", &CueParam::action, kCueActionSpec,
                                                 json::with_newtype(CueAction::GoTo, &CueParam::cue));
const auto kFxRecallValue =
    json::tagged_by<FxRecallValue>("FxRecallValue", &FxRecallValue::kind, kFxRecallKindSpec,
                                   json::with_newtype(FxRecallKind::SyncRate, &FxRecallValue::rate),
                                   json::with_newtype(FxRecallKind::Color, &FxRecallValue::color));

const auto kFxParam = json::record<FxParam>("FxParam", json::field("slot", &FxParam::slot).required(),
                                            json::field("key", &FxParam::key).required());
const auto kFxPresetParam =
    json::record<FxPresetParam>("FxPresetParam", json::field("preset", &FxPresetParam::preset).required(),
                                json::field("key", &FxPresetParam::key).required());
const auto kFxRecall = json::record<FxRecall>("FxRecall", json::field("slot", &FxRecall::slot).required(),
                                              json::field("key", &FxRecall::key).required(),
                                              json::field("value", &FxRecall::value).required());

using namespace target;
const auto kControlTarget = json::tagged<ControlTarget>(
    "ControlTarget", &ControlTarget::value,
    json::newtype<SelectedClip>("SelectedClip", &SelectedClip::target),
    json::tuple_variant<SelectedClipLayer>("SelectedClipLayer", &SelectedClipLayer::layer,
                                           &SelectedClipLayer::target),
    json::tuple_variant<ClipLayer>("ClipLayer", &ClipLayer::layer, &ClipLayer::param),
    json::newtype<GlobalOutput>("GlobalOutput", &GlobalOutput::param),
    json::tuple_variant<OutputGroup>("OutputGroup", &OutputGroup::group, &OutputGroup::param),
    json::newtype<SelectedOutputGroup>("SelectedOutputGroup", &SelectedOutputGroup::param),
    json::tuple_variant<OutputGroupFx>("OutputGroupFx", &OutputGroupFx::group, &OutputGroupFx::fx),
    json::newtype<SelectedOutputGroupFx>("SelectedOutputGroupFx", &SelectedOutputGroupFx::fx),
    json::tuple_variant<OutputGroupFxByPreset>("OutputGroupFxByPreset", &OutputGroupFxByPreset::group,
                                               &OutputGroupFxByPreset::fx),
    json::newtype<SelectedOutputGroupFxByPreset>("SelectedOutputGroupFxByPreset",
                                                 &SelectedOutputGroupFxByPreset::fx),
    json::tuple_variant<OutputGroupFxRecall>("OutputGroupFxRecall", &OutputGroupFxRecall::group,
                                             &OutputGroupFxRecall::recall),
    json::newtype<SelectedOutputGroupFxRecall>("SelectedOutputGroupFxRecall",
                                               &SelectedOutputGroupFxRecall::recall),
    json::tuple_variant<ClipCell>("ClipCell", &ClipCell::row, &ClipCell::column),
    json::tuple_variant<ClipCellOutputGroup>("ClipCellOutputGroup", &ClipCellOutputGroup::row,
                                             &ClipCellOutputGroup::column, &ClipCellOutputGroup::group),
    json::newtype<Bpm>("Bpm", &Bpm::param), json::newtype<Cue>("Cue", &Cue::param),
    json::newtype<Macro>("Macro", &Macro::index), json::newtype<Timecode>("Timecode", &Timecode::param),
    json::newtype<BankShift>("BankShift", &BankShift::direction),
    json::newtype<BankShiftEncoder>("BankShiftEncoder", &BankShiftEncoder::axis));

}  // namespace

QV_JSON_DEFINE(LayerParam, kLayerParamSpec);
QV_JSON_DEFINE(OutputGroupParam, kOutputGroupParamSpec);
QV_JSON_DEFINE(FxPresetShort, kFxPresetShortSpec);
QV_JSON_DEFINE(BpmParam, kBpmParamSpec);
QV_JSON_DEFINE(TimecodeParam, kTimecodeParamSpec);
QV_JSON_DEFINE(BankShiftDirection, kBankShiftDirectionSpec);
QV_JSON_DEFINE(BankShiftAxis, kBankShiftAxisSpec);
QV_JSON_DEFINE(CueParam, kCueParam);
QV_JSON_DEFINE(FxRecallValue, kFxRecallValue);
QV_JSON_DEFINE(FxParam, kFxParam);
QV_JSON_DEFINE(FxPresetParam, kFxPresetParam);
QV_JSON_DEFINE(FxRecall, kFxRecall);
QV_JSON_DEFINE(ControlTarget, kControlTarget);

}  // namespace quorvexia::runtime
