#include "runtime/osc/address.hpp"

#include <unicode/ucasemap.h>

#include <array>
#include <charconv>
#include <memory>
#include <utility>
#include <vector>

namespace quorvexia::runtime {

namespace {

using engine::clip::ModulatorType;
using engine::clip::OwnerKind;
using engine::clip::ParameterOwner;
using P = ParameterType;

template <std::size_t N>
using WordTable = std::array<std::pair<std::string_view, ParameterType>, N>;

// string_view equality compares lengths first, so a miss costs little.
template <std::size_t N>
std::optional<ParameterType> look_up(const WordTable<N>& table, std::string_view word) {
  for (const auto& [w, p] : table)
    if (w == word) return p;
  return std::nullopt;
}

constexpr WordTable<11> kOscillatorWords{{{"cycles", P::OscCycles},
                                          {"level", P::OscLevel},
                                          {"phase", P::OscPhase},
                                          {"exponent", P::OscExponent},
                                          {"exp", P::OscExponent},
                                          {"pulsewidth", P::OscPulseWidth},
                                          {"pw", P::OscPulseWidth},
                                          {"speed", P::PhasorSpeedHz},
                                          {"speedhz", P::PhasorSpeedHz},
                                          {"spread", P::PhasorSpread},
                                          {"bpmsync", P::PhasorBpmSync}}};
constexpr WordTable<5> kModulatorOnlyWords{{{"hit", P::EnvelopeHit},
                                            {"duration", P::EnvelopeDuration},
                                            {"detail", P::NoiseDetail},
                                            {"synclasers", P::NoiseSyncAcrossLasers},
                                            {"bipolar", P::SequencerBipolar}}};
constexpr WordTable<5> kNoiseWords{{{"speed", P::NoiseSpeed},
                                    {"speedhz", P::NoiseSpeed},
                                    {"level", P::NoiseLevel},
                                    {"detail", P::NoiseDetail},
                                    {"synclasers", P::NoiseSyncAcrossLasers}}};
constexpr WordTable<5> kPhasorWords{{{"speed", P::PhasorSpeedHz},
                                     {"speedhz", P::PhasorSpeedHz},
                                     {"offset", P::PhasorOffset},
                                     {"spread", P::PhasorSpread},
                                     {"bpmsync", P::PhasorBpmSync}}};
constexpr WordTable<9> kColorWords{{{"hue", P::ColorHue},
                                    {"saturation", P::ColorSaturation},
                                    {"sat", P::ColorSaturation},
                                    {"lightness", P::ColorLightness},
                                    {"light", P::ColorLightness},
                                    {"value", P::ColorLevel},
                                    {"val", P::ColorLevel},
                                    {"override", P::ColorOverride},
                                    {"enabled", P::ColorOverride}}};
constexpr WordTable<6> kTransformWords{{{"scalex", P::ScaleX},
                                        {"scaley", P::ScaleY},
                                        {"shiftx", P::ShiftX},
                                        {"shifty", P::ShiftY},
                                        {"rotation", P::Rotation},
                                        {"rot", P::Rotation}}};
constexpr WordTable<6> kDuplicatorWords{{{"amount", P::DuplicatorAmount},
                                         {"rotation", P::DuplicatorRotation},
                                         {"rot", P::DuplicatorRotation},
                                         {"scale", P::DuplicatorScale},
                                         {"shiftx", P::DuplicatorShiftX},
                                         {"shifty", P::DuplicatorShiftY}}};
constexpr WordTable<9> kCameraWords{{{"translatex", P::CameraTranslateX},
                                     {"tx", P::CameraTranslateX},
                                     {"translatey", P::CameraTranslateY},
                                     {"ty", P::CameraTranslateY},
                                     {"translatez", P::CameraTranslateZ},
                                     {"tz", P::CameraTranslateZ},
                                     {"pan", P::CameraPan},
                                     {"tilt", P::CameraTilt},
                                     {"roll", P::CameraRoll}}};
// "repeat" has an output address but is deliberately not an input word.
constexpr WordTable<10> kDotterWords{{{"count", P::DotterCount},
                                      {"phase", P::DotterPhase},
                                      {"pathmix", P::DotterPathMix},
                                      {"cornerthreshold", P::DotterCornerThreshold},
                                      {"offsetspeed", P::DotterOffsetSpeed},
                                      {"speedhz", P::DotterOffsetSpeed},
                                      {"enabled", P::DotterEnabled},
                                      {"cornermode", P::DotterCornerMode},
                                      {"inherit", P::DotterDotColorInherit},
                                      {"bpmsync", P::PhasorBpmSync}}};
constexpr WordTable<26> kShapeWords{{{"size", P::ShapeSize},
                                     {"scalex", P::ShapeScaleX},
                                     {"scaley", P::ShapeScaleY},
                                     {"cycles", P::ShapeCycles},
                                     {"waveshape", P::ShapeWaveShape},
                                     {"phase", P::ShapePhase},
                                     {"speed", P::ShapeSpeed},
                                     {"speedhz", P::ShapeSpeed},
                                     {"sides", P::ShapeSides},
                                     {"points", P::ShapePoints},
                                     {"depth", P::ShapeDepth},
                                     {"depth3d", P::Shape3DDepth},
                                     {"segments", P::ShapeSegments},
                                     {"petals", P::ShapeRoseN},
                                     {"loops", P::ShapeRoseD},
                                     {"turns", P::ShapeSpiralTurns},
                                     {"exponent", P::ShapeSpiralExponent},
                                     {"cornerradius", P::ShapeSquareCornerRadius},
                                     {"angle", P::ShapeAngle},
                                     {"barlevel", P::ShapeBarLevel},
                                     {"bars", P::ShapeBarCount},
                                     {"notch", P::ShapeNotchDepth},
                                     {"innerradius", P::ShapeInnerRadius},
                                     {"mirror", P::ShapeMirror},
                                     {"circular", P::ShapeCircular},
                                     {"bpmsync", P::PhasorBpmSync}}};
constexpr WordTable<4> kTextWords{{{"scalex", P::TextScaleX},
                                   {"scaley", P::TextScaleY},
                                   {"spacing", P::TextLetterSpacing},
                                   {"trim", P::TextTrim}}};
constexpr WordTable<10> kMaskWords{{{"centerx", P::MaskCenterX},
                                    {"centery", P::MaskCenterY},
                                    {"radius", P::MaskRadius},
                                    {"radiusx", P::MaskRadiusX},
                                    {"radiusy", P::MaskRadiusY},
                                    {"halfwidth", P::MaskHalfWidth},
                                    {"halfheight", P::MaskHalfHeight},
                                    {"rotation", P::MaskRotation},
                                    {"corner", P::MaskCornerRadius},
                                    {"feather", P::MaskFeather}}};
constexpr WordTable<1> kFileWords{{{"speed", P::IldaSpeed}}};
constexpr WordTable<4> kDrawWords{{{"progress", P::DrawProgress},
                                   {"trail", P::DrawTrail},
                                   {"tailfade", P::DrawTailFade},
                                   {"explode", P::DrawExplode}}};

// A segment of an optional "+" and decimal digits that fits in 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

using Table = std::optional<ParameterType> (*)(std::string_view);

struct OwnerWord {
  std::string_view word;
  OwnerKind owner;
  Table table;
};

std::optional<ParameterType> phasor_param(std::string_view w) { return look_up(kPhasorWords, w); }
std::optional<ParameterType> file_param(std::string_view w) { return look_up(kFileWords, w); }
std::optional<ParameterType> draw_param(std::string_view w) { return look_up(kDrawWords, w); }

constexpr std::array<OwnerWord, 19> kOwnerWords{{
    {"x", OwnerKind::XOscillator, parse_oscillator_param},
    {"y", OwnerKind::YOscillator, parse_oscillator_param},
    {"z", OwnerKind::ZOscillator, parse_oscillator_param},
    {"xphasor", OwnerKind::XPhasor, phasor_param},
    {"yphasor", OwnerKind::YPhasor, phasor_param},
    {"zphasor", OwnerKind::ZPhasor, phasor_param},
    {"dotterphasor", OwnerKind::DotterPhasor, phasor_param},
    {"shapephasor", OwnerKind::ShapePhasor, phasor_param},
    {"color", OwnerKind::Color, parse_color_param},
    {"transform", OwnerKind::Transform, parse_output_param},
    {"duplicator", OwnerKind::Duplicator, parse_duplicator_param},
    {"camera", OwnerKind::Camera, parse_camera_param},
    {"dotter", OwnerKind::Dotter, parse_dotter_param},
    {"file", OwnerKind::File, file_param},
    {"ilda", OwnerKind::File, file_param},
    {"shape", OwnerKind::Shape, parse_shape_param},
    {"text", OwnerKind::Text, parse_text_param},
    {"mask", OwnerKind::Mask, parse_mask_param},
    {"draw", OwnerKind::Draw, draw_param},
}};

struct ModulatorWord {
  std::string_view word;
  ModulatorType type;
  Table table;
};
constexpr std::array<ModulatorWord, 8> kModulatorWords{{
    {"osc", ModulatorType::Oscillator, parse_modulator_param},
    {"lfo", ModulatorType::Oscillator, parse_modulator_param},
    {"audio", ModulatorType::Audio, parse_modulator_param},
    {"env", ModulatorType::Envelope, parse_modulator_param},
    {"envelope", ModulatorType::Envelope, parse_modulator_param},
    {"seq", ModulatorType::Sequencer, parse_modulator_param},
    {"sequencer", ModulatorType::Sequencer, parse_modulator_param},
    {"noise", ModulatorType::Noise, parse_noise_param},
}};

std::optional<OutputGroupParam> group_word(std::string_view w) {
  if (w == "send") return OutputGroupParam::Send;
  if (w == "clear") return OutputGroupParam::Clear;
  if (w == "opacity") return OutputGroupParam::Opacity;
  if (w == "select") return OutputGroupParam::Select;
  if (w == "select_clip") return OutputGroupParam::SelectClip;
  return std::nullopt;
}

using Segments = std::span<const std::string_view>;

std::optional<ControlTarget> bpm_form(Segments s) {
  if (s.size() < 2) return std::nullopt;
  if (s[1] == "value") return target::Bpm{BpmParam::Value};
  if (s[1] == "tap") return target::Bpm{BpmParam::Tap};
  if (s[1] == "resync") return target::Bpm{BpmParam::Resync};
  return std::nullopt;
}

std::optional<ControlTarget> cue_form(Segments s) {
  if (s.size() < 2) return std::nullopt;
  const auto action = [](CueAction a) { return target::Cue{CueParam{a, 0}}; };
  if (s[1] == "play" || s[1] == "playpause") return action(CueAction::PlayPause);
  if (s[1] == "stop") return action(CueAction::Stop);
  if (s[1] == "next") return action(CueAction::Next);
  if (s[1] == "prev" || s[1] == "previous") return action(CueAction::Previous);
  if (s[1] == "loop") return action(CueAction::ToggleLoop);
  if (s.size() >= 3 && s[2] == "goto") {
    if (auto k = number(s[1])) return target::Cue{CueParam::go_to(*k)};
  }
  return std::nullopt;
}

std::optional<ControlTarget> output_form(Segments s) {
  if (s.size() < 2) return std::nullopt;
  if (s[1] == "blackout") return target::GlobalOutput{GlobalOutputParam::Blackout};
  if (s[1] == "speed") return target::GlobalOutput{GlobalOutputParam::Speed};
  return std::nullopt;
}

std::optional<ControlTarget> timecode_form(Segments s) {
  if (s.size() < 2) return std::nullopt;
  const auto tc = [](TimecodeParam p) { return target::Timecode{p}; };
  if (s[1] == "play" || s[1] == "playpause") return tc(TimecodeParam::PlayPause);
  if (s[1] == "stop") return tc(TimecodeParam::Stop);
  if (s[1] == "seek") return tc(TimecodeParam::Seek);
  if (s[1] == "back" || s[1] == "skipback") return tc(TimecodeParam::SkipBack);
  if (s[1] == "forward" || s[1] == "skipforward") return tc(TimecodeParam::SkipForward);
  if (s[1] == "loopclip") return tc(TimecodeParam::LoopClip);
  if (s[1] == "mute") return tc(TimecodeParam::Mute);
  return std::nullopt;
}

std::optional<ControlTarget> group_form(Segments s) {
  if (s.size() < 3) return std::nullopt;
  const bool selected = s[1] == "selected";
  std::optional<std::uint64_t> group;
  if (!selected) {
    group = number(s[1]);
    if (!group) return std::nullopt;
  }
  if (s[2] == "fx") {
    if (s.size() < 5) return std::nullopt;
    auto fx = parse_output_group_fx_address(s.subspan(3));
    if (!fx) return std::nullopt;
    if (auto* p = std::get_if<FxByPosition>(&*fx)) {
      FxParam param{p->slot, std::move(p->control)};
      if (selected) return target::SelectedOutputGroupFx{std::move(param)};
      return target::OutputGroupFx{*group, std::move(param)};
    }
    auto& p = std::get<FxByPreset>(*fx);
    FxPresetParam param{p.preset, std::move(p.control)};
    if (selected) return target::SelectedOutputGroupFxByPreset{std::move(param)};
    return target::OutputGroupFxByPreset{*group, std::move(param)};
  }
  auto word = group_word(s[2]);
  if (!word) return std::nullopt;
  if (selected) return target::SelectedOutputGroup{*word};
  return target::OutputGroup{*group, *word};
}

std::optional<ControlTarget> clip_form(Segments s) {
  if (s.size() < 3) return std::nullopt;
  if (s[1] == "select") {
    if (s.size() != 4 && s.size() != 6) return std::nullopt;
    auto row = number(s[2]), column = number(s[3]);
    if (!row || !column) return std::nullopt;
    if (s.size() == 4) return target::ClipCell{*row, *column};
    auto group = number(s[5]);
    if (s[4] != "group" || !group) return std::nullopt;
    return target::ClipCellOutputGroup{*row, *column, *group};
  }
  if (s[1] == "layer") {
    if (s.size() < 4) return std::nullopt;
    auto layer = number(s[2]);
    if (!layer) return std::nullopt;
    if (s[3] == "select") return target::ClipLayer{*layer, LayerParam::Select};
    if (s[3] == "opacity") return target::ClipLayer{*layer, LayerParam::Opacity};
    if (s[3] == "visible") return target::ClipLayer{*layer, LayerParam::Visible};
    return std::nullopt;
  }
  if (s[1] == "macro") {
    auto k = number(s[2]);
    if (!k || *k < 1 || *k > 6) return std::nullopt;
    return target::Macro{*k - 1};
  }
  for (const auto& o : kOwnerWords) {
    if (o.word != s[1]) continue;
    auto param = o.table(s[2]);
    if (!param) return std::nullopt;
    return target::SelectedClip{engine::clip::ModulationTarget{ParameterOwner::of(o.owner), *param}};
  }
  for (const auto& m : kModulatorWords) {
    if (m.word != s[1]) continue;
    if (s.size() < 4) return std::nullopt;
    auto k = number(s[2]);
    auto param = m.table(s[3]);
    if (!k || !param) return std::nullopt;
    return target::SelectedClip{engine::clip::ModulationTarget{ParameterOwner::modulator(m.type, *k), *param}};
  }
  return std::nullopt;
}

// One case map for the process: opening it loads ICU's case data once.
const UCaseMap* case_map() {
  static const std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no Turkish or Lithuanian special casing.
    return std::unique_ptr<UCaseMap, void (*)(UCaseMap*)>(ucasemap_open("", 0, &status), ucasemap_close);
  }();
  return map.get();
}

}  // namespace

std::optional<ParameterType> parse_oscillator_param(std::string_view w) { return look_up(kOscillatorWords, w); }
std::optional<ParameterType> parse_modulator_param(std::string_view w) {
  if (auto p = parse_oscillator_param(w)) return p;
  return look_up(kModulatorOnlyWords, w);
}
std::optional<ParameterType> parse_noise_param(std::string_view w) { return look_up(kNoiseWords, w); }
std::optional<ParameterType> parse_color_param(std::string_view w) { return look_up(kColorWords, w); }
std::optional<ParameterType> parse_output_param(std::string_view w) { return look_up(kTransformWords, w); }
std::optional<ParameterType> parse_duplicator_param(std::string_view w) { return look_up(kDuplicatorWords, w); }
std::optional<ParameterType> parse_camera_param(std::string_view w) { return look_up(kCameraWords, w); }
std::optional<ParameterType> parse_dotter_param(std::string_view w) { return look_up(kDotterWords, w); }
std::optional<ParameterType> parse_shape_param(std::string_view w) { return look_up(kShapeWords, w); }
std::optional<ParameterType> parse_text_param(std::string_view w) { return look_up(kTextWords, w); }
std::optional<ParameterType> parse_mask_param(std::string_view w) { return look_up(kMaskWords, w); }

std::optional<FxReference> parse_output_group_fx_address(std::span<const std::string_view> segments) {
  if (segments.size() < 2) return std::nullopt;
  std::string control;
  for (std::size_t i = 1; i < segments.size(); ++i) {
    if (i > 1) control += '.';
    control += segments[i];
  }
  if (auto slot = number(segments[0])) return FxByPosition{*slot, std::move(control)};
  if (auto preset = parse_fx_preset_short(segments[0])) return FxByPreset{*preset, std::move(control)};
  return std::nullopt;
}

std::string lower_case(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out(text);
  if (ascii) {
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  const UCaseMap* map = case_map();
  if (map == nullptr || text.size() > INT32_MAX / 4) return out;
  // Lower-casing grows UTF-8 text by at most a factor of three ("Ⱥ" → "ⱥ").
  out.resize(text.size() * 3 + 4);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                         static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<ControlTarget> parse_default_address(std::string_view address) {
  const std::string lower = lower_case(address);
  std::vector<std::string_view> s;
  std::size_t start = 0;
  while (start <= lower.size()) {
    std::size_t end = lower.find('/', start);
    if (end == std::string::npos) end = lower.size();
    if (end > start) s.emplace_back(lower.data() + start, end - start);
    start = end + 1;
  }
  if (s.empty()) return std::nullopt;
  const std::string_view family = s[0];
  if (family == "bpm") return bpm_form(s);
  if (family == "cue") return cue_form(s);
  if (family == "output") return output_form(s);
  if (family == "timecode") return timecode_form(s);
  if (family == "group") return group_form(s);
  if (family == "clip") return clip_form(s);
  return std::nullopt;
}

}  // namespace quorvexia::runtime
