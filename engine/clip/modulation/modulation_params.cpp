#include "engine/clip/modulation/modulation_params.hpp"

#include <cmath>

#include "engine/clip/debug_text.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

KeyframeList default_envelope_keyframes() {
  return KeyframeList{
      SequencerKeyframe{0.0f, 0.0f, CurveType::ExponentialOut, std::nullopt},
      SequencerKeyframe{0.1f, 1.0f, CurveType::ExponentialOut, std::nullopt},
      SequencerKeyframe{0.25f, 0.7f, CurveType::Hold, std::nullopt},
      SequencerKeyframe{0.7f, 0.7f, CurveType::ExponentialOut, std::nullopt},
      SequencerKeyframe{1.0f, 0.0f, CurveType::Linear, std::nullopt},
  };
}

KeyframeList identity_remap_keyframes() {
  return KeyframeList{
      SequencerKeyframe{0.0f, 0.0f, CurveType::Linear, std::nullopt},
      SequencerKeyframe{1.0f, 1.0f, CurveType::Linear, std::nullopt},
  };
}

bool RemapCurve::is_valid() const {
  if (keyframes.empty()) return false;
  const auto unit = [](float x) { return std::isfinite(x) && x >= 0.0f && x <= 1.0f; };
  for (std::size_t i = 0; i < keyframes.size(); ++i) {
    const SequencerKeyframe& k = keyframes[i];
    if (!unit(k.phase) || !unit(k.value)) return false;
    if (i > 0 && k.phase < keyframes[i - 1].phase) return false;
  }
  return true;
}

std::string to_string(AudioOutputMode v) {
  return std::string(kAudioOutputModeNames[static_cast<std::size_t>(v)]);
}

std::string to_string(const AudioParams& v) {
  return debug_record("AudioParams", {
                                         {"mode", to_string(v.mode)},
                                         {"channel", debug_text(v.channel)},
                                         {"gain", debug_text(v.gain)},
                                         {"fall", debug_text(v.fall)},
                                         {"freq_low", debug_text(v.freq_low)},
                                         {"freq_high", debug_text(v.freq_high)},
                                         {"waveform_window_ms", debug_text(v.waveform_window_ms)},
                                     });
}

std::string to_string(const EnvelopeParams& v) {
  return debug_record("EnvelopeParams",
                      {{"duration", debug_text(v.duration)}, {"keyframes", debug_list(v.keyframes)}});
}

std::string to_string(const NoiseParams& v) {
  return debug_record("NoiseParams", {
                                         {"detail", debug_text(v.detail)},
                                         {"speed", debug_text(v.speed)},
                                         {"level", debug_text(v.level)},
                                         {"seed", debug_text(v.seed)},
                                         {"sync_across_lasers", debug_text(v.sync_across_lasers)},
                                     });
}

std::string to_string(const RemapCurve& v) {
  return debug_record("RemapCurve", {{"keyframes", debug_list(v.keyframes)}});
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;

const json::EnumSpec kAudioOutputModeSpec{kAudioOutputModeNames};

// The audio channel is a machine-size unsigned integer.
json::Status read_channel(json::Reader& r, json::Node v, std::uint64_t& out) {
  if (const auto u = v.unsigned_integer()) {
    out = *u;
    return {};
  }
  if (v.negative_integer().has_value()) return r.fail(v, json::invalid_value(json::describe(v), "usize"));
  return r.fail(v, json::invalid_type(json::describe(v), "usize"));
}

json::Status read_keyframe_list(json::Reader& r, json::Node v, KeyframeList& out) {
  return read_keyframes(r, v, out);
}
void write_keyframe_list(json::Writer& w, const KeyframeList& v) { write_keyframes(w, v); }

const auto& audio_record() {
  static const auto rec =
      json::record<AudioParams>("AudioParams",                                                     //
                                field("mode", &AudioParams::mode),                                 //
                                field("channel", &AudioParams::channel).read_with(&read_channel),  //
                                field("gain", &AudioParams::gain).required(),                      //
                                field("fall", &AudioParams::fall).required(),                      //
                                field("freq_low", &AudioParams::freq_low).required(),              //
                                field("freq_high", &AudioParams::freq_high).required(),            //
                                field("waveform_window_ms", &AudioParams::waveform_window_ms));
  return rec;
}

const auto& envelope_record() {
  static const auto rec =
      json::record<EnvelopeParams>("EnvelopeParams",                                         //
                                   field("duration", &EnvelopeParams::duration).required(),  //
                                   field("keyframes", &EnvelopeParams::keyframes)
                                       .required()
                                       .read_with(&read_keyframe_list)
                                       .write_with(&write_keyframe_list));
  return rec;
}

const auto& noise_record() {
  static const auto rec =
      json::record<NoiseParams>("NoiseParams",                                     //
                                field("detail", &NoiseParams::detail).required(),  //
                                field("speed", &NoiseParams::speed).required(),    //
                                field("level", &NoiseParams::level).required(),    //
                                field("seed", &NoiseParams::seed).required(),      //
                                field("sync_across_lasers", &NoiseParams::sync_across_lasers));
  return rec;
}

const auto& remap_record() {
  static const auto rec = json::record<RemapCurve>("RemapCurve",  //
                                                   field("keyframes", &RemapCurve::keyframes)
                                                       .required()
                                                       .read_with(&read_keyframe_list)
                                                       .write_with(&write_keyframe_list));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, AudioOutputMode& out) {
  return json::read_enum(r, v, kAudioOutputModeSpec, out);
}
void write_json(json::Writer& w, AudioOutputMode v) { json::write_enum(w, kAudioOutputModeSpec, v); }

json::Status read_json(json::Reader& r, json::Node v, AudioParams& out) {
  return json::read_record(r, v, out, audio_record());
}
void write_json(json::Writer& w, const AudioParams& v) { json::write_record(w, v, audio_record()); }

json::Status read_json(json::Reader& r, json::Node v, EnvelopeParams& out) {
  return json::read_record(r, v, out, envelope_record());
}
void write_json(json::Writer& w, const EnvelopeParams& v) { json::write_record(w, v, envelope_record()); }

json::Status read_json(json::Reader& r, json::Node v, NoiseParams& out) {
  return json::read_record(r, v, out, noise_record());
}
void write_json(json::Writer& w, const NoiseParams& v) { json::write_record(w, v, noise_record()); }

json::Status read_json(json::Reader& r, json::Node v, RemapCurve& out) {
  return json::read_record(r, v, out, remap_record());
}
void write_json(json::Writer& w, const RemapCurve& v) { json::write_record(w, v, remap_record()); }

}  // namespace quorvexia::engine::clip
