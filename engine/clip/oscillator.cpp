#include "engine/clip/oscillator.hpp"

#include "engine/clip/debug_text.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

using json::field;

// Left out when writing: at 0 (-0 included), off, or at bpm.
bool is_zero(const float& v) { return v == 0.0f; }
bool is_off(const bool& v) { return !v; }
bool is_bpm(const SyncRate& v) { return v == SyncRate::Bpm; }

const auto kOscillatorRecord =
    json::record<Oscillator>("Oscillator",                                                 //
                             field("cycles", &Oscillator::cycles).required(),              //
                             field("phase_offset", &Oscillator::phase_offset).required(),  //
                             field("speed", &Oscillator::speed).skip_if(&is_zero),         //
                             field("level", &Oscillator::level).required(),                //
                             field("exponent", &Oscillator::exponent),                     //
                             field("pulse_width", &Oscillator::pulse_width),               //
                             field("waveform", &Oscillator::waveform).required(),          //
                             field("phase_mod_sync", &Oscillator::phase_mod_sync).skip_if(&is_off),
                             field("phase_mod_sync_rate", &Oscillator::phase_mod_sync_rate).skip_if(&is_bpm),
                             field("phase_speed_hz", &Oscillator::phase_speed_hz),  //
                             field("spread", &Oscillator::spread).skip_if(&is_zero),
                             field("phase_bpm_sync", &Oscillator::phase_bpm_sync),
                             field("phase_bpm_sync_rate", &Oscillator::phase_bpm_sync_rate));

}  // namespace

std::string to_string(const Oscillator& o) {
  return debug_record("Oscillator", {
                                        {"cycles", debug_text(o.cycles)},
                                        {"phase_offset", debug_text(o.phase_offset)},
                                        {"speed", debug_text(o.speed)},
                                        {"level", debug_text(o.level)},
                                        {"exponent", debug_text(o.exponent)},
                                        {"pulse_width", debug_text(o.pulse_width)},
                                        {"waveform", std::string(name(o.waveform))},
                                        {"phase_mod_sync", debug_text(o.phase_mod_sync)},
                                        {"phase_mod_sync_rate", to_string(o.phase_mod_sync_rate)},
                                        {"phase_speed_hz", debug_text(o.phase_speed_hz)},
                                        {"spread", debug_text(o.spread)},
                                        {"phase_bpm_sync", debug_text(o.phase_bpm_sync)},
                                        {"phase_bpm_sync_rate", to_string(o.phase_bpm_sync_rate)},
                                    });
}

json::Status read_json(json::Reader& r, json::Node v, Oscillator& out) {
  return json::read_record(r, v, out, kOscillatorRecord);
}

void write_json(json::Writer& w, const Oscillator& v) { json::write_record(w, v, kOscillatorRecord); }

}  // namespace quorvexia::engine::clip
