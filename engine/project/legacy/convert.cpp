// Converting a legacy clip.
#include "engine/project/legacy/convert.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clip/modulation/routings.hpp"
#include "engine/project/legacy/params.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::project::legacy {
namespace {

using T = clip::ParameterType;
using Owner = clip::ParameterOwner;
using OK = clip::OwnerKind;

const log::Logger& convert_log() {
  static const auto& logger = log::get("quorvexia_engine::project::legacy::convert");
  return logger;
}
const log::Logger& modulators_log() {
  static const auto& logger = log::get("quorvexia_engine::project::legacy::modulators");
  return logger;
}
const log::Logger& legacy_mixers_log() {
  static const auto& logger = log::get("quorvexia_engine::project::legacy::mixers");
  return logger;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Rounded half away from zero into 0..u32 max; NaN and negatives give 0.
std::uint32_t copies_of(float value) {
  const float r = std::round(value);
  if (!(r > 0.0f)) return 0;
  if (r >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

struct Tables {
  ConstantMixers constants;
  ReplacementMixers replacements;
  ModulatorIds ids;
  std::uint64_t numbered = 0;
};

Tables build_tables(const LegacyClip& legacy) {
  Tables t;
  for (const LegacyModulator& m : legacy.modulators) {
    if (m.type != "mixer" || !m.mixer) continue;
    const LegacyMixer& mx = *m.mixer;
    if (mx.input2.modulator || mx.input3.modulator || mx.input4.modulator) {
      legacy_mixers_log().warn(
          "Mixer modulator '{}' uses multiple modulated inputs and cannot be migrated; routings referencing "
          "it will "
          "be dropped",
          m.id);
    } else if (mx.input1.modulator) {
      t.replacements.insert_or_assign(m.id, std::pair{*mx.input1.modulator, mx.modifier.value});
    } else {
      t.constants.insert_or_assign(
          m.id, (mx.input1.value + mx.input2.value + mx.input3.value + mx.input4.value) * mx.modifier.value);
    }
  }
  for (const LegacyModulator& m : legacy.modulators) {
    if (m.type == "mixer") continue;
    t.ids.insert_or_assign(m.id, t.numbered++);
  }
  return t;
}

clip::Modulator envelope_modulator(const LegacyEnvelope& e) {
  clip::Modulator m;
  m.mode = clip::ModulatorType::Envelope;
  const float total = e.attack + e.decay + e.release;
  const float peak = e.level / 100.0f;
  const float attack_end = total > 0.0f ? e.attack / total : 0.0f;
  const float decay_end = total > 0.0f ? (e.attack + e.decay) / total : 0.0f;
  m.envelope_params.keyframes = {{0.0f, 0.0f, CurveType::Linear, std::nullopt},
                                 {attack_end, peak, CurveType::Linear, std::nullopt},
                                 {decay_end, (e.sustain / 100.0f) * peak, CurveType::Linear, std::nullopt},
                                 {1.0f, 0.0f, CurveType::Linear, std::nullopt}};
  m.envelope_params.duration = std::max(total / 1000.0f, 0.01f);
  return m;
}

clip::Modulator sequencer_modulator(const LegacySequencer& s) {
  clip::Modulator m;
  m.mode = clip::ModulatorType::Sequencer;
  const std::size_t n = s.steps.size();
  const std::size_t first = std::min<std::size_t>(s.start, n);
  const std::size_t last = std::min<std::size_t>(s.end, n);
  const std::size_t count = last > first ? last - first : 0;
  m.sequencer_params.keyframes.clear();
  for (std::size_t i = 0; i < count; ++i)
    m.sequencer_params.keyframes.push_back({static_cast<float>(i) / static_cast<float>(count),
                                            (s.steps[first + i] + 1.0f) * 0.5f, CurveType::Hold,
                                            std::nullopt});
  m.sequencer_params.beats = static_cast<std::uint8_t>(std::min<std::size_t>(count, 255));
  const float rate = s.rate > 0.0f ? std::trunc(s.rate) : 0.0f;
  m.sequencer_params.rate_sync_rate = rate <= 10.0f ? static_cast<clip::SyncRate>(rate) : clip::SyncRate::Bpm;
  m.sequencer_params.bipolar = true;
  m.sequencer_params.snap = clip::SequencerSnap::Sixteenth;
  m.sequencer_params.seed = 0;
  return m;
}

float audio_frequency(std::uint32_t cut) {
  return 20.0f * std::pow(1000.0f, static_cast<float>(std::min<std::uint32_t>(cut, 32)) / 32.0f);
}

// Converts the modulators in list order and appends their own routings.
void convert_modulators(const LegacyClip& legacy, const Tables& t, clip::ClipModulationState& out) {
  std::uint64_t noise = 0, oscillators = 0, envelopes = 0;
  for (const LegacyModulator& lm : legacy.modulators) {
    if (t.constants.contains(lm.id) || t.replacements.contains(lm.id)) continue;
    const auto id = t.ids.find(lm.id);
    if (id == t.ids.end()) continue;
    clip::Modulator m;
    if (lm.type == "lfo") {
      if (!lm.lfo) continue;
      if (lowered(lm.lfo->waveform) == "noise") {
        m.mode = clip::ModulatorType::Noise;
        m.noise_params.level = get_param_value(lm.lfo->level, t.constants, T::OscLevel) / 100.0f;
        m.noise_params.detail = 1.0f;
        m.noise_params.speed = 1.0f;
        m.noise_params.sync_across_lasers = false;
        maybe_add_routing(out.routings, lm.lfo->level, Owner::modulator(clip::ModulatorType::Noise, ++noise),
                          T::NoiseLevel, t.ids, t.replacements);
      } else {
        m.mode = clip::ModulatorType::Oscillator;
        m.oscillator = convert_oscillator(*lm.lfo, t.constants);
        const Owner owner = Owner::modulator(clip::ModulatorType::Oscillator, ++oscillators);
        for (auto& r : collect_oscillator_routings(*lm.lfo, owner, t.ids, t.replacements))
          out.routings.push_back(std::move(r));
      }
    } else if (lm.type == "audio") {
      if (!lm.audioVolume) continue;
      m.mode = clip::ModulatorType::Audio;
      m.audio_params.gain = lm.audioVolume->gain.value;
      m.audio_params.fall = lm.audioVolume->fall.value;
      m.audio_params.freq_low = audio_frequency(lm.audioVolume->lowCut);
      m.audio_params.freq_high = audio_frequency(lm.audioVolume->highCut);
      m.audio_params.mode = clip::AudioOutputMode::Loudness;
      m.audio_params.waveform_window_ms = 20.0f;
    } else if (lm.type == "envelope") {
      if (!lm.envelope) continue;
      m = envelope_modulator(*lm.envelope);
      const Owner owner = Owner::modulator(clip::ModulatorType::Envelope, ++envelopes);
      if (const auto& hit = lm.envelope->hitModulator) {
        if (const auto mixer = t.replacements.find(*hit); mixer != t.replacements.end()) {
          const auto& [source, amount] = mixer->second;
          if (const auto sid = t.ids.find(source); sid != t.ids.end())
            out.routings.push_back(
                {0, sid->second, {owner, T::EnvelopeHit}, std::nullopt, amount, false, {}});
          else
            modulators_log().warn("Mixer replacement references unknown modulator ID: {}", source);
        } else if (const auto sid = t.ids.find(*hit); sid != t.ids.end()) {
          out.routings.push_back({0, sid->second, {owner, T::EnvelopeHit}, std::nullopt, 1.0f, false, {}});
        } else {
          modulators_log().warn("Envelope hitModulator references unknown modulator ID: {}", *hit);
        }
      }
    } else if (lm.type == "sequencer") {
      if (!lm.sequencer) continue;
      m = sequencer_modulator(*lm.sequencer);
    } else {
      modulators_log().warn("Unknown modulator type: {}", lm.type);
      continue;
    }
    m.id = id->second;
    out.modulators.push_back(std::move(m));
  }
}

void add_clip_routings(const LegacyClip& l, const Tables& t, std::vector<clip::ModulationRouting>& out) {
  const OK axes[] = {OK::XOscillator, OK::YOscillator, OK::ZOscillator};
  const LegacyOscillator* oscs[] = {&l.oscX, &l.oscY, &l.oscZ};
  for (int i = 0; i < 3; ++i)
    for (auto& r : collect_oscillator_routings(*oscs[i], Owner::of(axes[i]), t.ids, t.replacements))
      out.push_back(std::move(r));
  struct Item {
    const Param* param;
    OK owner;
    T type;
  };
  const Item items[] = {
      {&l.color.hue, OK::Color, T::ColorHue},
      {&l.color.saturation, OK::Color, T::ColorSaturation},
      {&l.color.lightness, OK::Color, T::ColorLightness},
      {&l.duplicator.duplications, OK::Duplicator, T::DuplicatorAmount},
      {&l.duplicator.rotation, OK::Duplicator, T::DuplicatorRotation},
      {&l.duplicator.offsetX, OK::Duplicator, T::DuplicatorShiftX},
      {&l.duplicator.offsetY, OK::Duplicator, T::DuplicatorShiftY},
      {&l.duplicator.scale, OK::Duplicator, T::DuplicatorScale},
      {&l.camera.translateX, OK::Camera, T::CameraTranslateX},
      {&l.camera.translateY, OK::Camera, T::CameraTranslateY},
      {&l.camera.translateZ, OK::Camera, T::CameraTranslateZ},
      {&l.camera.pan, OK::Camera, T::CameraPan},
      {&l.camera.tilt, OK::Camera, T::CameraTilt},
      {&l.camera.roll, OK::Camera, T::CameraRoll},
      {&l.position.translateX, OK::Transform, T::ShiftX},
      {&l.position.translateY, OK::Transform, T::ShiftY},
      {&l.position.rotate, OK::Transform, T::Rotation},
      {&l.position.scale, OK::Transform, T::ScaleX},
  };
  for (const Item& item : items)
    maybe_add_routing(out, *item.param, Owner::of(item.owner), item.type, t.ids, t.replacements);
}

clip::ResolutionSetting resolution_for(std::uint64_t n) {
  const double squared = static_cast<double>(n) * static_cast<double>(n);
  if (squared <= 32768.0) return clip::ResolutionSetting::Low;
  if (squared <= 131072.0) return clip::ResolutionSetting::Medium;
  if (squared <= 1048576.0) return clip::ResolutionSetting::High;
  return clip::ResolutionSetting::VeryHigh;
}

}  // namespace

std::optional<clip::Clip> convert_clip(const LegacyClip& l) {
  // 1. Draw mode.
  const std::string mode = lowered(l.drawMode);
  bool image = false;
  bool points = false;
  if (mode == "points") {
    points = true;
  } else if (mode == "image") {
    image = true;
  } else if (mode != "line") {
    convert_log().warn("Unknown draw mode: {}, defaulting to Lissajous/Lines", l.drawMode);
  }

  // 2, 3. Mixers and the id table.
  const Tables t = build_tables(l);
  const ConstantMixers& cm = t.constants;

  // 5, 6. Modulators, then the clip's own routings.
  clip::ClipModulationState modulation;
  convert_modulators(l, t, modulation);
  add_clip_routings(l, t, modulation.routings);

  // 7. Layer values.
  const std::uint32_t copies = copies_of(get_param_value(l.duplicator.duplications, cm, T::DuplicatorAmount));
  const std::uint64_t divisor = std::max<std::uint64_t>(std::min<std::uint32_t>(copies, 100), 1);
  const std::uint64_t q = (l.lineNumPoints + divisor / 2) / divisor;
  const std::uint64_t n = std::max<std::uint64_t>(q, 1);
  const std::string mirror = lowered(l.duplicator.MirrorMode);

  // 8. First pass over the slots.
  clip::keep_last_per_slot(modulation.routings);

  // 9. The layer.
  auto made = clip::Clip::make_default();
  if (!made) return std::nullopt;
  clip::Clip out = std::move(*made);
  clip::Layer& layer = out.layers.make_mut().front();
  clip::SimpleLayerCommon c;
  c.color = clip::LayerColor::hsl(get_param_value(l.color.hue, cm, T::ColorHue),
                                  get_param_value(l.color.saturation, cm, T::ColorSaturation) / 100.0f,
                                  get_param_value(l.color.lightness, cm, T::ColorLightness) / 100.0f);
  c.output.scale_x = get_param_value(l.position.scale, cm, T::ScaleX) / 100.0f;
  c.output.scale_y = get_param_value(l.position.scale, cm, T::ScaleY) / 100.0f;
  c.output.shift_x = get_param_value(l.position.translateX, cm, T::ShiftX) / 100.0f;
  c.output.shift_y = get_param_value(l.position.translateY, cm, T::ShiftY) / 100.0f;
  c.output.rotation = get_param_value(l.position.rotate, cm, T::Rotation);
  c.duplicator.amount = copies;
  c.duplicator.rotation = get_param_value(l.duplicator.rotation, cm, T::DuplicatorRotation);
  c.duplicator.scale = get_param_value(l.duplicator.scale, cm, T::DuplicatorScale);
  c.duplicator.shift_x = 2.0f * get_param_value(l.duplicator.offsetX, cm, T::DuplicatorShiftX);
  c.duplicator.shift_y = 2.0f * get_param_value(l.duplicator.offsetY, cm, T::DuplicatorShiftY);
  c.duplicator.mirror_mode = mirror == "horizontal" ? clip::MirrorMode::Horizontal
                             : mirror == "vertical" ? clip::MirrorMode::Vertical
                                                    : clip::MirrorMode::Off;
  c.camera.translate_x = get_param_value(l.camera.translateX, cm, T::CameraTranslateX);
  c.camera.translate_y = get_param_value(l.camera.translateY, cm, T::CameraTranslateY);
  c.camera.translate_z = get_param_value(l.camera.translateZ, cm, T::CameraTranslateZ);
  c.camera.pan = get_param_value(l.camera.pan, cm, T::CameraPan);
  c.camera.tilt = get_param_value(l.camera.tilt, cm, T::CameraTilt);
  c.camera.roll = get_param_value(l.camera.roll, cm, T::CameraRoll);
  c.source_fidelity.upstream_cap = l.lineNumPoints;
  if (points) {
    c.dotter.enabled = true;
    c.dotter.count = static_cast<float>(l.pointsNumPoints) / static_cast<float>(divisor);
  }
  c.color_override = l.image.colorize > 0.0f;
  if (image) {
    clip::FileSettings file;
    if (!l.image.filePath.empty()) file.image_path = l.image.filePath;
    file.ilda_speed = l.image.speed;
    file.ilda_frame_rate.reset();
    c.source = clip::SourceConfig(std::move(file));
  } else {
    clip::LissajousSettings synth;
    synth.x = convert_oscillator(l.oscX, cm);
    synth.y = convert_oscillator(l.oscY, cm);
    synth.z = convert_oscillator(l.oscZ, cm);
    synth.resolution = resolution_for(n);
    c.source = clip::SourceConfig(std::move(synth));
  }
  layer.content = clip::LayerContent(std::move(c));

  // 10. Layer scope, second pass, counters.
  for (clip::ModulationRouting& r : modulation.routings)
    if (!r.target.owner.is_modulator()) r.layer_id = layer.id;
  clip::keep_last_per_slot(modulation.routings);
  modulation.next_modulator_id = t.numbered;
  modulation.next_routing_id = 0;

  // 11. The clip.
  out.column = std::max<std::uint64_t>(l.column, 1) - 1;
  out.row = std::max<std::uint64_t>(l.layer, 1) - 1;
  out.modulation = std::move(modulation);
  return out;
}

}  // namespace quorvexia::engine::project::legacy
