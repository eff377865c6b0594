// Reading the legacy records.
#include "engine/project/legacy/schema.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::project::legacy {

json::Status read_json(json::Reader& r, json::Node v, LegacyModulatableParam& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyOscillator& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyLfo& out);
json::Status read_json(json::Reader& r, json::Node v, LegacySequencer& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyEnvelope& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyAudioParam& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyAudioVolume& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyMixer& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyModulator& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyImage& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyColor& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyCamera& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyPosition& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyDuplicator& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyClip& out);
json::Status read_json(json::Reader& r, json::Node v, LegacyProject& out);

namespace {

// The documents name a count "usize".
json::Status read_count(json::Reader& r, json::Node v, std::uint64_t& out) {
  auto read = read_json(r, v, out);
  if (!read) {
    json::Error e = std::move(read.error());
    constexpr std::string_view kU64 = "expected u64";
    if (e.message.ends_with(kU64)) e.message.replace(e.message.size() - 3, 3, "usize");
    return std::unexpected(std::move(e));
  }
  return {};
}

// A number, or an object whose "value" is one (its other members ignored).
json::Node candidate(json::Node v) {
  if (v.is_object())
    if (const json::Node value = v.find("value")) return value;
  return v;
}

json::Status read_value_float(json::Reader& r, json::Node v, float& out) {
  return read_json(r, candidate(v), out);
}

json::Status read_value_count(json::Reader& r, json::Node v, std::uint64_t& out) {
  return read_count(r, candidate(v), out);
}

using P = LegacyModulatableParam;
const auto kParam = json::record<P>("LegacyModulatableParam", json::field("value", &P::value),
                                    json::field("modulator", &P::modulator));

// One declaration for both records: an LFO has the oscillator's keys with
// more of them required.
template <class O>
auto oscillator_record(std::string_view name, bool lfo) {
  auto param = [&](std::string_view key, Param LegacyOscillator::*member, bool required) {
    auto f = json::field<O, Param>(key, member);
    return required ? f.required() : f;
  };
  return json::record<O>(name, param("level", &O::level, lfo), param("freq", &O::freq, lfo),
                         param("exponent", &O::exponent, lfo), param("pulseWidth", &O::pulseWidth, false),
                         json::field<O, std::string>("waveform", &O::waveform).required(),
                         param("phaseOffset", &O::phaseOffset, lfo), param("phaseMod", &O::phaseMod, lfo),
                         json::field<O, bool>("phaseModSync", &O::phaseModSync),
                         param("phaseModSyncRate", &O::phaseModSyncRate, false));
}

const auto kOscillator = oscillator_record<LegacyOscillator>("LegacyOscillator", false);
const auto kLfo = oscillator_record<LegacyLfo>("LegacyLfo", true);

using S = LegacySequencer;
const auto kSequencer =
    json::record<S>("LegacySequencer", json::field("steps", &S::steps).required(),
                    json::field("rate", &S::rate).read_with(read_value_float).required(),
                    json::field("start", &S::start).required(), json::field("end", &S::end).required());

using E = LegacyEnvelope;
const auto kEnvelope = json::record<E>(
    "LegacyEnvelope", json::field("attack", &E::attack).read_with(read_value_float).required(),
    json::field("decay", &E::decay).read_with(read_value_float).required(),
    json::field("sustain", &E::sustain).read_with(read_value_float).required(),
    json::field("release", &E::release).read_with(read_value_float).required(),
    json::field("level", &E::level).read_with(read_value_float).required(),
    json::field("triggering", &E::triggering), json::field("hitModulator", &E::hitModulator));

const auto kAudioParam =
    json::record<LegacyAudioParam>("LegacyAudioParam", json::field("value", &LegacyAudioParam::value));

using AV = LegacyAudioVolume;
const auto kAudioVolume = json::record<AV>(
    "LegacyAudioVolume", json::field("gain", &AV::gain).required(), json::field("fall", &AV::fall).required(),
    json::field("lowCut", &AV::lowCut), json::field("highCut", &AV::highCut));

using MX = LegacyMixer;
const auto kMixer = json::record<MX>(
    "LegacyMixer", json::field("input1", &MX::input1).required(),
    json::field("input2", &MX::input2).required(), json::field("input3", &MX::input3).required(),
    json::field("input4", &MX::input4).required(), json::field("modifier", &MX::modifier).required());

using M = LegacyModulator;
const auto kModulator =
    json::record<M>("LegacyModulator", json::field("id", &M::id).required(),
                    json::field("type", &M::type).required(), json::field("lfo", &M::lfo),
                    json::field("sequencer", &M::sequencer), json::field("envelope", &M::envelope),
                    json::field("audioVolume", &M::audioVolume), json::field("mixer", &M::mixer));

using I = LegacyImage;
const auto kImage = json::record<I>("LegacyImage", json::field("filePath", &I::filePath),
                                    json::field("colorize", &I::colorize).read_with(read_value_float),
                                    json::field("speed", &I::speed).read_with(read_value_float));

const auto kColor = json::record<LegacyColor>("LegacyColor", json::field("hue", &LegacyColor::hue),
                                              json::field("saturation", &LegacyColor::saturation),
                                              json::field("lightness", &LegacyColor::lightness));

using CA = LegacyCamera;
const auto kCamera = json::record<CA>(
    "LegacyCamera", json::field("translateX", &CA::translateX), json::field("translateY", &CA::translateY),
    json::field("translateZ", &CA::translateZ), json::field("pan", &CA::pan), json::field("tilt", &CA::tilt),
    json::field("roll", &CA::roll));

using PO = LegacyPosition;
const auto kPosition = json::record<PO>("LegacyPosition", json::field("translateX", &PO::translateX),
                                        json::field("translateY", &PO::translateY),
                                        json::field("rotate", &PO::rotate), json::field("scale", &PO::scale));

using D = LegacyDuplicator;
const auto kDuplicator = json::record<D>(
    "LegacyDuplicator", json::field("duplications", &D::duplications), json::field("rotation", &D::rotation),
    json::field("offsetX", &D::offsetX), json::field("offsetY", &D::offsetY), json::field("scale", &D::scale),
    json::field("MirrorMode", &D::MirrorMode).required());

using C = LegacyClip;
const auto kClip = json::record<C>(
    "LegacyClip", json::field("column", &C::column).read_with(read_count),
    json::field("layer", &C::layer).read_with(read_count), json::field("dirty", &C::dirty),
    json::field("lineNumPoints", &C::lineNumPoints).read_with(read_value_count).required(),
    json::field("pointsNumPoints", &C::pointsNumPoints).read_with(read_value_count).required(),
    json::field("drawMode", &C::drawMode).required(), json::field("duplicator", &C::duplicator).required(),
    json::field("oscX", &C::oscX).required(), json::field("oscY", &C::oscY).required(),
    json::field("oscZ", &C::oscZ).required(), json::field("image", &C::image).required(),
    json::field("color", &C::color).required(), json::field("camera", &C::camera).required(),
    json::field("position", &C::position).required(), json::field("modulators", &C::modulators));

const auto kProject =
    json::record<LegacyProject>("LegacyProject", json::field("clips", &LegacyProject::clips).required());

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, LegacyModulatableParam& out) {
  return json::read_record(r, v, out, kParam);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyOscillator& out) {
  return json::read_record(r, v, out, kOscillator);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyLfo& out) {
  return json::read_record(r, v, out, kLfo);
}
json::Status read_json(json::Reader& r, json::Node v, LegacySequencer& out) {
  return json::read_record(r, v, out, kSequencer);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyEnvelope& out) {
  return json::read_record(r, v, out, kEnvelope);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyAudioParam& out) {
  return json::read_record(r, v, out, kAudioParam);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyAudioVolume& out) {
  return json::read_record(r, v, out, kAudioVolume);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyMixer& out) {
  return json::read_record(r, v, out, kMixer);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyModulator& out) {
  return json::read_record(r, v, out, kModulator);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyImage& out) {
  return json::read_record(r, v, out, kImage);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyColor& out) {
  return json::read_record(r, v, out, kColor);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyCamera& out) {
  return json::read_record(r, v, out, kCamera);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyPosition& out) {
  return json::read_record(r, v, out, kPosition);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyDuplicator& out) {
  return json::read_record(r, v, out, kDuplicator);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyClip& out) {
  return json::read_record(r, v, out, kClip);
}
json::Status read_json(json::Reader& r, json::Node v, LegacyProject& out) {
  return json::read_record(r, v, out, kProject);
}

std::expected<LegacyProject, json::Error> read_legacy_project(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return std::unexpected(json::Error{doc.error().message, ".", json::Value::npos});
  json::Reader reader(json::Source::Text);
  reader.set_trailing_characters_message(true);
  LegacyProject project;
  QV_JSON_TRY(read_json(reader, *doc, project));
  return project;
}

}  // namespace quorvexia::engine::project::legacy
