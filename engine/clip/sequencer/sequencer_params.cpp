#include "engine/clip/sequencer/sequencer_params.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/clip/debug_text.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

// Note length of each snap value in beats (Off has none).
constexpr std::array<float, 6> kSnapBeats = {0.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f};

constexpr std::array<std::string_view, 6> kSequencerSnapNames = {"Off",    "Half",      "Quarter",
                                                                 "Eighth", "Sixteenth", "ThirtySecond"};

}  // namespace

std::optional<float> phase_step(SequencerSnap snap, std::uint8_t beats) {
  const auto i = static_cast<std::size_t>(snap);
  if (snap == SequencerSnap::Off || i >= kSnapBeats.size()) return std::nullopt;
  const float b = beats == 0 ? 1.0f : static_cast<float>(beats);
  return kSnapBeats[i] / b;
}

float snap_phase(SequencerSnap snap, std::uint8_t beats, float phase) {
  const std::optional<float> step = phase_step(snap, beats);
  if (!step) return phase;
  const float s = *step;
  const float q = std::round(phase / s);
  float r = q * s;
  if (!(r <= 1.0f)) r = 1.0f;  // also catches NaN
  if (std::fabs(phase - r) > 1.0f - phase) return 1.0f;
  return r;
}

KeyframeList default_sequencer_keyframes() {
  return KeyframeList{
      SequencerKeyframe{0.0f, 1.0f, CurveType::Linear, std::nullopt},
      SequencerKeyframe{1.0f, 0.0f, CurveType::Linear, std::nullopt},
  };
}

bool SequencerParams::has_random_keyframes() const {
  for (const SequencerKeyframe& k : keyframes)
    if (k.random) return true;
  return false;
}

std::string to_string(const RandomRange& v) {
  return debug_record("RandomRange", {{"min", debug_text(v.min)}, {"max", debug_text(v.max)}});
}

std::string to_string(const SequencerKeyframe& v) {
  return debug_record("SequencerKeyframe", {
                                               {"phase", debug_text(v.phase)},
                                               {"value", debug_text(v.value)},
                                               {"curve", std::string(curve_type_name(v.curve))},
                                               {"random", debug_optional(v.random)},
                                           });
}

std::string to_string(SequencerSnap v) {
  const auto i = static_cast<std::size_t>(v);
  return std::string(i < kSequencerSnapNames.size() ? kSequencerSnapNames[i] : "Off");
}

std::string to_string(const SequencerParams& v) {
  return debug_record("SequencerParams", {
                                             {"beats", debug_text(v.beats)},
                                             {"keyframes", debug_list(v.keyframes)},
                                             {"rate_sync_rate", to_string(v.rate_sync_rate)},
                                             {"bipolar", debug_text(v.bipolar)},
                                             {"snap", to_string(v.snap)},
                                             {"seed", debug_text(v.seed)},
                                         });
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;

// Node settings read from buffered content may give a snap value by its index.
const json::EnumSpec kSnapSpec = json::EnumSpec{kSequencerSnapNames}.with_buffered_index();

json::Status read_keyframe_list(json::Reader& r, json::Node v, KeyframeList& out) {
  return read_keyframes(r, v, out);
}

void write_keyframe_list(json::Writer& w, const KeyframeList& v) { write_keyframes(w, v); }

const auto& range_record() {
  static const auto rec = json::record<RandomRange>("RandomRange",                               //
                                                    field("min", &RandomRange::min).required(),  //
                                                    field("max", &RandomRange::max).required());
  return rec;
}

const auto& keyframe_record() {
  static const auto rec = json::record<SequencerKeyframe>(
      "SequencerKeyframe",                                   //
      field("phase", &SequencerKeyframe::phase).required(),  //
      field("value", &SequencerKeyframe::value).required(),  //
      field("curve", &SequencerKeyframe::curve).required(),
      field("random", &SequencerKeyframe::random).skip_if(&json::is_none<RandomRange>));
  return rec;
}

const auto& params_record() {
  static const auto rec =
      json::record<SequencerParams>("SequencerParams",                                   //
                                    field("beats", &SequencerParams::beats).required(),  //
                                    field("keyframes", &SequencerParams::keyframes)
                                        .required()
                                        .read_with(&read_keyframe_list)
                                        .write_with(&write_keyframe_list),  //
                                    field("rate_sync_rate", &SequencerParams::rate_sync_rate),
                                    field("bipolar", &SequencerParams::bipolar),  //
                                    field("snap", &SequencerParams::snap),        //
                                    field("seed", &SequencerParams::seed));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, RandomRange& out) {
  return json::read_record(r, v, out, range_record());
}

void write_json(json::Writer& w, const RandomRange& v) { json::write_record(w, v, range_record()); }

json::Status read_json(json::Reader& r, json::Node v, SequencerKeyframe& out) {
  return json::read_record(r, v, out, keyframe_record());
}

void write_json(json::Writer& w, const SequencerKeyframe& v) { json::write_record(w, v, keyframe_record()); }

json::Status read_json(json::Reader& r, json::Node v, SequencerSnap& out) {
  return json::read_enum(r, v, kSnapSpec, out);
}

void write_json(json::Writer& w, SequencerSnap v) { json::write_enum(w, kSnapSpec, v); }

json::Status read_json(json::Reader& r, json::Node v, SequencerParams& out) {
  return json::read_record(r, v, out, params_record());
}

void write_json(json::Writer& w, const SequencerParams& v) { json::write_record(w, v, params_record()); }

json::Status read_keyframes(json::Reader& r, json::Node v, KeyframeList& out) {
  QV_JSON_TRY(json::expect_sequence(r, v));
  KeyframeList list;
  list.reserve(v.size());
  std::size_t i = 0;
  for (json::Node item : v.items()) {
    json::PathScope scope(r, i++);
    SequencerKeyframe k;
    QV_JSON_TRY(read_json(r, item, k));
    list.push_back(k);
  }
  out = std::move(list);
  return {};
}

void write_keyframes(json::Writer& w, const KeyframeList& v) {
  w.begin_array();
  for (const SequencerKeyframe& k : v) write_json(w, k);
  w.end_array();
}

}  // namespace quorvexia::engine::clip
