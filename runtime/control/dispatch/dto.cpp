// The control API's reply records and their JSON form. Each is written with
// the tree writer, which keeps object keys in byte order, widens 32-bit
// floats and writes a non-finite number as null.

#include "runtime/control/dispatch/dto.hpp"

#include "engine/frame/easing.hpp"
#include "engine/json/writer.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;
namespace clip = engine::clip;

namespace dto_writing {

void field(json::Writer& w, std::string_view key, std::uint64_t v) {
  w.key(key);
  w.unsigned_integer(v);
}
void field(json::Writer& w, std::string_view key, float v) {
  w.key(key);
  w.f32(v);
}
void field(json::Writer& w, std::string_view key, bool v) {
  w.key(key);
  w.boolean(v);
}
void field(json::Writer& w, std::string_view key, std::string_view v) {
  w.key(key);
  w.string(v);
}
template <class T>
void nullable(json::Writer& w, std::string_view key, const std::optional<T>& v) {
  if (v) {
    field(w, key, *v);
  } else {
    w.key(key);
    w.null();
  }
}

void keyframes(json::Writer& w, const clip::KeyframeList& list, bool with_random) {
  w.key("keyframes");
  w.begin_array();
  for (const auto& k : list) {
    w.begin_object();
    field(w, "phase", k.phase);
    field(w, "value", k.value);
    field(w, "curve", engine::curve_type_name(k.curve));
    if (with_random && k.random) {
      w.key("random");
      w.begin_object();
      field(w, "min", k.random->min);
      field(w, "max", k.random->max);
      w.end_object();
    }
    w.end_object();
  }
  w.end_array();
}

void write(json::Writer& w, const ApiLayer& l) {
  w.begin_object();
  field(w, "id", l.id);
  field(w, "name", l.name);
  field(w, "visible", l.visible);
  field(w, "opacity", l.opacity);
  field(w, "input_mode", api_name(l.input_mode));
  std::string_view mode = "simple";
  if (l.mode == clip::LayerType::NodeGraph) mode = "node_graph";
  if (l.mode == clip::LayerType::Mask) mode = "mask";
  field(w, "mode", mode);
  w.end_object();
}

void write_clip_keys(json::Writer& w, const ApiClip& c) {
  field(w, "id", c.id);
  field(w, "column", c.column);
  field(w, "row", c.row);
  field(w, "input_mode", api_name(c.input_mode));
  w.key("layers");
  w.begin_array();
  for (const auto& l : c.layers) write(w, l);
  w.end_array();
}

void write(json::Writer& w, const ApiClip& c) {
  w.begin_object();
  write_clip_keys(w, c);
  w.end_object();
}

void write(json::Writer& w, const ApiModulator& m) {
  w.begin_object();
  field(w, "id", m.id);
  field(w, "type", clip::kModulatorTypeNames[m.params.index()]);
  std::visit(
      [&](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, clip::Oscillator>) {
          w.key("oscillator");
          w.begin_object();
          field(w, "cycles", p.cycles);
          field(w, "level", p.level);
          field(w, "phase_offset", p.phase_offset);
          field(w, "exponent", p.exponent);
          field(w, "pulse_width", p.pulse_width);
          field(w, "waveform", clip::name(p.waveform));
          field(w, "phase_speed_hz", p.phase_speed_hz);
          w.end_object();
        } else if constexpr (std::is_same_v<P, clip::AudioParams>) {
          w.key("audio");
          w.begin_object();
          field(w, "mode", clip::kAudioOutputModeNames[static_cast<std::size_t>(p.mode)]);
          field(w, "channel", p.channel);
          field(w, "gain", p.gain);
          field(w, "fall", p.fall);
          field(w, "freq_low", p.freq_low);
          field(w, "freq_high", p.freq_high);
          field(w, "waveform_window_ms", p.waveform_window_ms);
          w.end_object();
        } else if constexpr (std::is_same_v<P, clip::EnvelopeParams>) {
          w.key("envelope");
          w.begin_object();
          field(w, "duration", p.duration);
          keyframes(w, p.keyframes, false);
          w.end_object();
        } else if constexpr (std::is_same_v<P, clip::SequencerParams>) {
          w.key("sequencer");
          w.begin_object();
          field(w, "beats", std::uint64_t{p.beats});
          keyframes(w, p.keyframes, false);
          field(w, "bipolar", p.bipolar);
          w.end_object();
        } else {
          w.key("noise");
          w.begin_object();
          field(w, "detail", p.detail);
          field(w, "speed", p.speed);
          field(w, "level", p.level);
          field(w, "seed", std::uint64_t{p.seed});
          field(w, "sync_across_lasers", p.sync_across_lasers);
          w.end_object();
        }
      },
      m.params);
  w.end_object();
}

void write(json::Writer& w, const ApiRouting& r) {
  w.begin_object();
  field(w, "id", r.id);
  field(w, "modulator_id", r.modulator_id);
  w.key("target_owner");
  w.value(r.target_owner);
  w.key("target_param");
  w.value(r.target_param);
  if (r.layer_id) field(w, "layer_id", *r.layer_id);
  field(w, "amount", r.amount);
  field(w, "invert", r.invert);
  if (r.curve) {
    w.key("curve");
    w.begin_object();
    keyframes(w, r.curve->keyframes, true);
    w.end_object();
  }
  w.end_object();
}

void write(json::Writer& w, const ApiModulation& m) {
  w.begin_object();
  w.key("modulators");
  w.begin_array();
  for (const auto& x : m.modulators) write(w, x);
  w.end_array();
  w.key("routings");
  w.begin_array();
  for (const auto& x : m.routings) write(w, x);
  w.end_array();
  w.end_object();
}

void write(json::Writer& w, const ApiClipDetail& d) {
  w.begin_object();
  write_clip_keys(w, d.clip);
  w.key("modulation");
  write(w, d.modulation);
  w.end_object();
}

void write(json::Writer& w, const ApiCueState& c) {
  w.begin_object();
  field(w, "playback_state", c.playback_state);
  nullable(w, "current_index", c.current_index);
  field(w, "cue_count", c.cue_count);
  field(w, "loop_enabled", c.loop_enabled);
  w.end_object();
}

void write(json::Writer& w, const ApiOutputGroup& g) {
  w.begin_object();
  field(w, "id", std::uint64_t{g.id});
  field(w, "name", g.name);
  w.key("laser_ids");
  w.begin_array();
  for (std::uint32_t id : g.laser_ids) w.unsigned_integer(id);
  w.end_array();
  field(w, "opacity", g.opacity);
  nullable(w, "clip_id", g.clip_id);
  w.end_object();
}

void write(json::Writer& w, const ApiLaser& l) {
  w.begin_object();
  field(w, "id", std::uint64_t{l.id});
  field(w, "name", l.name);
  nullable(w, "dac", l.dac);
  field(w, "armed", l.armed);
  field(w, "pps", std::uint64_t{l.pps});
  field(w, "connection", l.connection);
  nullable(w, "dac_kind", l.dac_kind);
  nullable(w, "last_error", l.last_error);
  w.end_object();
}

template <class T>
json::Value tree_of(const T& value) {
  json::TreeWriter w;
  write(w, value);
  return w.take();
}

// A model value in its own stored form. The writers of owners and
// parameters cannot fail for a well-formed value.
template <class T>
json::Value stored_form(const T& value) {
  json::TreeWriter w;
  write_json(w, value);
  return w.take();
}

}  // namespace dto_writing

std::string_view api_name(clip::InputMode mode) {
  switch (mode) {
    case clip::InputMode::Shape:
      return "shape";
    case clip::InputMode::Lissajous:
      return "lissajous";
    case clip::InputMode::File:
      return "file";
    case clip::InputMode::Ndi:
      return "ndi";
    case clip::InputMode::LaserReceiver:
      return "laser_receiver";
    case clip::InputMode::Text:
      return "text";
    case clip::InputMode::Draw:
      return "draw";
  }
  return "shape";
}

std::string_view dac_kind_name(const ::quorvexia::dac::DacType& type) {
  using F = ::quorvexia::dac::DacFamily;
  switch (type.family()) {
    case F::Helios:
      return "helios";
    case F::EtherDream:
      return "ether_dream";
    case F::Idn:
      return "idn";
    case F::LaserCubeNetwork:
      return "lasercube_wifi";
    case F::LaserCubeUsb:
      return "lasercube_usb";
    case F::Oscilloscope:
      return "oscilloscope";
    case F::Avb:
      return "avb";
    case F::Custom:
      break;
  }
  return type.custom_text() == "Virtual" ? "virtual" : "custom";
}

ApiLayer ApiLayer::from_layer(const clip::Layer& layer) {
  return ApiLayer{layer.id,
                  layer.name,
                  layer.visible,
                  layer.opacity,
                  layer.content.common().input_mode(),
                  layer.content.layer_type()};
}

ApiClip ApiClip::from_clip(const clip::Clip& c) {
  ApiClip out;
  out.id = c.id;
  out.column = c.column;
  out.row = c.row;
  // A clip holds at least one layer; one built without any reports the
  // default input mode rather than reading past its list.
  if (!c.layers.empty()) out.input_mode = c.layers.front().content.common().input_mode();
  out.layers.reserve(c.layers.size());
  for (const auto& l : c.layers) out.layers.push_back(ApiLayer::from_layer(l));
  return out;
}

ApiModulation ApiModulation::from_clip(const clip::Clip& c) {
  ApiModulation out;
  out.modulators.reserve(c.modulation.modulators.size());
  for (const auto& m : c.modulation.modulators) {
    ApiModulator x;
    x.id = m.id;
    switch (m.mode) {
      case clip::ModulatorType::Oscillator:
        x.params = m.oscillator;
        break;
      case clip::ModulatorType::Audio:
        x.params = m.audio_params;
        break;
      case clip::ModulatorType::Envelope:
        x.params = m.envelope_params;
        break;
      case clip::ModulatorType::Sequencer:
        x.params = m.sequencer_params;
        break;
      case clip::ModulatorType::Noise:
        x.params = m.noise_params;
        break;
    }
    out.modulators.push_back(std::move(x));
  }
  out.routings.reserve(c.modulation.routings.size());
  for (const auto& r : c.modulation.routings) {
    out.routings.push_back(ApiRouting{r.id, r.source_id, dto_writing::stored_form(r.target.owner),
                                      dto_writing::stored_form(r.target.param), r.layer_id, r.amount,
                                      r.invert, r.curve});
  }
  return out;
}

ApiClipDetail ApiClipDetail::from_clip(const clip::Clip& c) {
  return ApiClipDetail{ApiClip::from_clip(c), ApiModulation::from_clip(c)};
}

ApiCueState ApiCueState::from_state(const PipelineState& state) {
  ApiCueState out;
  switch (state.cue_playback) {
    case CuePlayback::Stopped:
      out.playback_state = "stopped";
      break;
    case CuePlayback::Playing:
      out.playback_state = "playing";
      break;
    case CuePlayback::Paused:
      out.playback_state = "paused";
      break;
  }
  out.current_index = state.current_cue_index;
  if (const engine::CueList* list = state.cues ? state.cues->active_list() : nullptr) {
    out.cue_count = list->items.size();
    out.loop_enabled = list->loop_enabled;
  }
  return out;
}

ApiOutputGroup ApiOutputGroup::from_group(const output_group::OutputGroup& group,
                                          std::optional<std::uint64_t> clip_id) {
  return ApiOutputGroup{group.id, group.name, group.laser_ids, group.opacity, clip_id};
}

ApiLaser ApiLaser::from_laser(const engine::laser::Laser& laser, bool armed,
                              std::span<const engine::laser_profile::LaserProfile> profiles,
                              std::span<const DacState> dacs) {
  ApiLaser out;
  out.id = laser.id;
  out.name = laser.name;
  out.dac = laser.dac;
  out.armed = armed;
  out.pps = engine::laser_profile::resolve_profile(laser.laser_profile_id, profiles).pps;
  out.connection = text(dac_connection_status(laser, dacs));
  if (laser.dac) {
    for (const DacState& d : dacs) {
      if (d.device.stable_id != *laser.dac) continue;
      out.dac_kind = dac_kind_name(d.device.dac_type);
      out.last_error = d.last_error;
      break;
    }
  }
  return out;
}

json::Value ApiLayer::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiClip::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiModulator::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiRouting::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiModulation::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiClipDetail::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiCueState::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiOutputGroup::to_json() const { return dto_writing::tree_of(*this); }
json::Value ApiLaser::to_json() const { return dto_writing::tree_of(*this); }

}  // namespace quorvexia::runtime
