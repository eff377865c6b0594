// The scalar side of the evaluator: one branch per node kind with scalar
// outputs. Per-point results are written into pooled buffers.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/graph/eval/eval_internal.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/ops/channels.hpp"
#include "engine/graph/ops/map_range.hpp"
#include "engine/graph/ops/oscillator.hpp"
#include "engine/graph/ops/point_values.hpp"
#include "engine/graph/ops/remap.hpp"
#include "engine/graph/ops/sequencer.hpp"
#include "engine/show/audio_track.hpp"
#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr float kTau = 6.2831855f;
constexpr float kDivisorZero = 1e-10f;
constexpr double kDivisorZero64 = 1e-10;

bool is_precise(const Scalar& s) { return std::holds_alternative<Scalar::UniformPrecise>(s.value); }

// The values of a scalar at the points 0..n-1 as a strided view: a uniform
// value repeats (stride 0), a per-point vector is read element by element.
struct Lane {
  const float* p = nullptr;
  std::size_t stride = 0;
  float operator[](std::size_t i) const { return p[i * stride]; }
};

// `scratch` holds a per-point copy when a vector is shorter than n (its
// last value repeated), which the graph's own operations never produce.
Lane lane(const Scalar& s, std::size_t n, std::vector<float>& scratch) {
  if (const auto* u = std::get_if<Scalar::Uniform>(&s.value)) return Lane{&u->value, 0};
  if (const auto* u = std::get_if<Scalar::UniformPrecise>(&s.value)) return Lane{&u->value, 0};
  const RcVec& v = std::get<Scalar::Varying>(s.value).values;
  if (v.size() >= n) return Lane{v.data(), 1};
  scratch.resize(n);
  for (std::size_t i = 0; i < n; ++i) scratch[i] = s.at(i);
  return Lane{scratch.data(), 1};
}

// A view of a scalar for the node operations: one value or one per point.
PointValues point_values(const Scalar& s) {
  if (const auto* u = std::get_if<Scalar::Uniform>(&s.value))
    return PointValues(std::span<const float>(&u->value, 1));
  if (const auto* u = std::get_if<Scalar::UniformPrecise>(&s.value))
    return PointValues(std::span<const float>(&u->value, 1));
  return PointValues(std::get<Scalar::Varying>(s.value).values.span());
}

float safe_div(float a, float b) { return std::fabs(b) < kDivisorZero ? 0.0f : a / b; }
double safe_div64(double a, double b) { return std::fabs(b) < kDivisorZero64 ? 0.0 : a / b; }
float safe_mod(float a, float b) { return std::fabs(b) < kDivisorZero ? 0.0f : std::fmod(a, b); }
float nan_min(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}
float nan_max(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b > a ? b : a;
}
float clamp_either_order(float v, float lo_in, float hi_in) {
  const float lo = nan_min(lo_in, hi_in);
  const float hi = nan_max(lo_in, hi_in);
  if (std::isnan(v)) return lo;
  float r = v < lo ? lo : v;
  return r > hi ? hi : r;
}
float mix(float a, float b, float t) {
  const float tc = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + (b - a) * tc;
}
// The fractional part in [0, 1) by truncating remainder, plus 1 when negative.
double frac64(double x) {
  double r = std::fmod(x, 1.0);
  if (r < 0.0) r += 1.0;
  return r;
}

// Saturating float-to-index conversion (negative and NaN to 0).
std::size_t to_index(float v) { return saturating_cast<std::size_t>(v); }

}  // namespace

// ---- element-wise helpers ----

namespace {

template <class F>
Scalar map1(Evaluator& ev, const Scalar& a, std::size_t n, F f) {
  if (!a.is_varying()) return Scalar::uniform(f(a.first()), n);
  std::vector<float> sa;
  const Lane la = lane(a, n, sa);
  std::vector<float> out = ev.pooled_buf(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = f(la[i]);
  return Scalar::varying(std::move(out));
}

template <class F>
Scalar map2(Evaluator& ev, const Scalar& a, const Scalar& b, std::size_t n, F f) {
  if (!a.is_varying() && !b.is_varying()) return Scalar::uniform(f(a.first(), b.first()), n);
  std::vector<float> sa, sb;
  const Lane la = lane(a, n, sa), lb = lane(b, n, sb);
  std::vector<float> out = ev.pooled_buf(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = f(la[i], lb[i]);
  return Scalar::varying(std::move(out));
}

template <class F>
Scalar map3(Evaluator& ev, const Scalar& a, const Scalar& b, const Scalar& c, std::size_t n, F f) {
  if (!a.is_varying() && !b.is_varying() && !c.is_varying())
    return Scalar::uniform(f(a.first(), b.first(), c.first()), n);
  std::vector<float> sa, sb, sc;
  const Lane la = lane(a, n, sa), lb = lane(b, n, sb), lc = lane(c, n, sc);
  std::vector<float> out = ev.pooled_buf(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = f(la[i], lb[i], lc[i]);
  return Scalar::varying(std::move(out));
}

// Arithmetic that keeps double precision: all inputs uniform and one of
// them precise gives a precise result computed in 64 bits.
template <class F32, class F64>
Scalar arith2(Evaluator& ev, const Scalar& a, const Scalar& b, std::size_t n, F32 f, F64 d) {
  if (!a.is_varying() && !b.is_varying() && (is_precise(a) || is_precise(b)))
    return Scalar::uniform_precise(d(*a.as_double(), *b.as_double()), n);
  return map2(ev, a, b, n, f);
}

// The three outputs of a channel kind (ToChannelsRgb, FromPolar, ToPolar),
// computed in one pass: uniform when every input is uniform, else one value
// per point in three pooled buffers.
std::array<Scalar, 3> channel_scalars(Evaluator& ev, const CompiledGraph& g, const EvalSources& s,
                                      const CompiledNode& cn, std::size_t n) {
  using eval_detail::ord;
  if (cn.kind.ordinal() == ord<kinds::ToChannelsRgb>()) {
    Color c = Color::black(n);
    if (!cn.inputs.empty() && cn.inputs[0].connected)
      c = ev.eval_color(g, s, cn.inputs[0].source, cn.inputs[0].port, n);
    if (!c.is_varying()) {
      const RgbF rgb = c.at(0);
      return {Scalar::uniform(rgb.r, n), Scalar::uniform(rgb.g, n), Scalar::uniform(rgb.b, n)};
    }
    std::vector<float> r = ev.pooled_buf(n), gr = ev.pooled_buf(n), b = ev.pooled_buf(n);
    const auto& colours = std::get<Color::Varying>(c.value).values;
    split_rgb(colours ? std::span<const RgbF>(*colours) : std::span<const RgbF>(), r, gr, b);
    return {Scalar::varying(std::move(r)), Scalar::varying(std::move(gr)), Scalar::varying(std::move(b))};
  }
  const bool from = cn.kind.ordinal() == ord<kinds::FromPolar>();
  const auto op = [from](float a, float b, float c) {
    return from ? from_polar(a, b, c) : to_polar(a, b, c);
  };
  const Scalar a = ev.eval_scalar_input(g, s, cn, 0, n), b = ev.eval_scalar_input(g, s, cn, 1, n),
               c = ev.eval_scalar_input(g, s, cn, 2, n);
  if (!a.is_varying() && !b.is_varying() && !c.is_varying()) {
    const std::array<float, 3> v = op(a.first(), b.first(), c.first());
    return {Scalar::uniform(v[0], n), Scalar::uniform(v[1], n), Scalar::uniform(v[2], n)};
  }
  std::vector<float> sa, sb, sc;
  const Lane la = lane(a, n, sa), lb = lane(b, n, sb), lc = lane(c, n, sc);
  std::array<std::vector<float>, 3> out{ev.pooled_buf(n), ev.pooled_buf(n), ev.pooled_buf(n)};
  for (std::size_t i = 0; i < n; ++i) {
    const std::array<float, 3> v = op(la[i], lb[i], lc[i]);
    for (std::size_t k = 0; k < 3; ++k) out[k][i] = v[k];
  }
  return {Scalar::varying(std::move(out[0])), Scalar::varying(std::move(out[1])),
          Scalar::varying(std::move(out[2]))};
}

}  // namespace

// ---- dispatch ----

Scalar Evaluator::eval_scalar(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                              std::size_t port, std::size_t count) {
  if (in_progress_.size() != g.nodes.size()) size_for(g);
  if (const Scalar* hit = cached_scalar(node, port, count)) return *hit;
  if (in_progress_[node] & kScalarBusy) return Scalar::uniform(0.0f, count);
  if (!enter(node)) return Scalar::uniform(0.0f, count);
  in_progress_[node] |= kScalarBusy;
  Scalar result = eval_scalar_inner(g, s, node, port, count);
  in_progress_[node] &= static_cast<std::uint8_t>(~kScalarBusy);
  leave();
  store_scalar(node, port, count, result);
  return result;
}

Scalar Evaluator::eval_scalar_inner(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                                    std::size_t port, std::size_t n) {
  using eval_detail::ord;
  const CompiledNode& cn = g.nodes[node];
  const auto in = [&](std::size_t i) { return eval_scalar_input(g, s, cn, i, n); };
  const NodeKind& kind = cn.kind;

  switch (kind.ordinal()) {
    // ---- arithmetic ----
    case ord<kinds::Add>(): {
      const Scalar a = in(0), b = in(1);
      return arith2(
          *this, a, b, n, [](float x, float y) { return x + y; }, [](double x, double y) { return x + y; });
    }
    case ord<kinds::Subtract>(): {
      const Scalar a = in(0), b = in(1);
      return arith2(
          *this, a, b, n, [](float x, float y) { return x - y; }, [](double x, double y) { return x - y; });
    }
    case ord<kinds::Multiply>(): {
      const Scalar a = in(0), b = in(1);
      return arith2(
          *this, a, b, n, [](float x, float y) { return x * y; }, [](double x, double y) { return x * y; });
    }
    case ord<kinds::Divide>(): {
      const Scalar a = in(0), b = in(1);
      return arith2(*this, a, b, n, safe_div, safe_div64);
    }
    case ord<kinds::MultiplyAdd>(): {
      const Scalar v = in(0), m = in(1), a = in(2);
      if (!v.is_varying() && !m.is_varying() && !a.is_varying() &&
          (is_precise(v) || is_precise(m) || is_precise(a))) {
        return Scalar::uniform_precise(*v.as_double() * *m.as_double() + *a.as_double(), n);
      }
      return map3(*this, v, m, a, n, [](float x, float y, float z) { return x * y + z; });
    }
    case ord<kinds::Power>(): {
      const Scalar a = in(0), b = in(1);
      return map2(*this, a, b, n, [](float x, float y) { return std::pow(x, y); });
    }
    case ord<kinds::Min>(): {
      const Scalar a = in(0), b = in(1);
      return map2(*this, a, b, n, nan_min);
    }
    case ord<kinds::Max>(): {
      const Scalar a = in(0), b = in(1);
      return map2(*this, a, b, n, nan_max);
    }
    case ord<kinds::Mod>(): {
      const Scalar a = in(0), b = in(1);
      return map2(*this, a, b, n, safe_mod);
    }
    case ord<kinds::Clamp>(): {
      const Scalar v = in(0), lo = in(1), hi = in(2);
      return map3(*this, v, lo, hi, n, clamp_either_order);
    }
    case ord<kinds::Mix>(): {
      const Scalar a = in(0), b = in(1), t = in(2);
      return map3(*this, a, b, t, n, mix);
    }
    case ord<kinds::Sin>(): {
      const Scalar v = in(0);
      return map1(*this, v, n, [](float x) { return std::sin(kTau * x); });
    }
    case ord<kinds::Cos>(): {
      const Scalar v = in(0);
      return map1(*this, v, n, [](float x) { return std::cos(kTau * x); });
    }
    case ord<kinds::Abs>(): {
      const Scalar v = in(0);
      return map1(*this, v, n, [](float x) { return std::fabs(x); });
    }
    case ord<kinds::ScalarSwitch>(): {
      const Scalar sel = in(0);
      // Below 0.5 picks a; 0.5 or more (and NaN) picks b.
      const auto picks_a = [](float v) { return v < 0.5f; };
      if (!sel.is_varying()) return picks_a(sel.first()) ? in(1) : in(2);
      std::vector<float> ss;
      const Lane ls = lane(sel, n, ss);
      bool any_a = false, any_b = false;
      for (std::size_t i = 0; i < n; ++i) (picks_a(ls[i]) ? any_a : any_b) = true;
      if (!any_b) return in(1);
      if (!any_a) return in(2);
      const Scalar a = in(1), b = in(2);
      std::vector<float> sa, sb;
      const Lane la = lane(a, n, sa), lb = lane(b, n, sb);
      std::vector<float> out = pooled_buf(n);
      for (std::size_t i = 0; i < n; ++i) out[i] = picks_a(ls[i]) ? la[i] : lb[i];
      return Scalar::varying(std::move(out));
    }

    // ---- outside world ----
    case ord<kinds::Bpm>():
      switch (port) {
        case 0:
          return Scalar::uniform(s.bpm, n);
        case 1:
          return Scalar::uniform(static_cast<float>(frac64(s.beat_position)), n);
        case 2:
          return Scalar::uniform(static_cast<float>(frac64(s.beat_position * 0.25)), n);
        default:
          return Scalar::uniform_precise(s.beat_position, n);
      }
    case ord<kinds::LaserIndex>():
      switch (port) {
        case 0:
          return Scalar::uniform(s.laser_position, n);
        case 1:
          return Scalar::uniform(static_cast<float>(s.laser_index), n);
        default:
          return Scalar::uniform(static_cast<float>(s.laser_count), n);
      }
    case ord<kinds::Timecode>():
      return Scalar::uniform(port == 0 ? s.timecode_seconds : s.timecode_progress, n);
    case ord<kinds::AudioInput>():
      return eval_audio_input(g, s, node, n);
    case ord<kinds::DmxInput>(): {
      const DmxInputParams p = kind.get_if<kinds::DmxInput>()->params.sanitized();
      const auto it = s.dmx_values->find(dmx_address(p.universe, p.channel));
      return Scalar::uniform(it == s.dmx_values->end() ? 0.0f : static_cast<float>(it->second.value) / 255.0f,
                             n);
    }
    case ord<kinds::OscInput>():
      return Scalar::uniform(osc_input_value(*s.osc_values, kind.get_if<kinds::OscInput>()->params), n);
    case ord<kinds::MidiInput>():
      return Scalar::uniform(midi_input_value(s, node, kind.get_if<kinds::MidiInput>()->params), n);

    // ---- signal generators and stateful kinds ----
    case ord<kinds::Oscillator>():
      return eval_oscillator(g, s, node, port, n);
    case ord<kinds::Phasor>():
      return eval_phasor(g, s, node, n);
    case ord<kinds::Noise>():
      return eval_noise_node(g, s, node, n);
    case ord<kinds::Random>():
      return eval_random_node(g, s, node, n);
    case ord<kinds::Counter>():
      return eval_counter(g, s, node, n);
    case ord<kinds::LaserChase>():
      return eval_chase(g, s, node, n);
    case ord<kinds::Envelope>():
      return eval_envelope_node(g, s, node, n);

    case ord<kinds::Sequencer>(): {
      const clip::SequencerParams& p = kind.get_if<kinds::Sequencer>()->params;
      return Scalar::uniform(sequencer_output(sample_sequencer(p, cn.stable_id, s.beat_position), p.bipolar),
                             n);
    }
    case ord<kinds::MapRange>(): {
      const MapRangeLimit limit = kind.get_if<kinds::MapRange>()->limit;
      const Scalar v = in(0), fl = in(1), fh = in(2), tl = in(3), th = in(4);
      const Scalar* all[] = {&v, &fl, &fh, &tl, &th};
      bool varying = false, precise = false;
      for (const Scalar* x : all) {
        varying = varying || x->is_varying();
        precise = precise || is_precise(*x);
      }
      if (!varying) {
        const double r = map_range(limit, *v.as_double(), *fl.as_double(), *fh.as_double(), *tl.as_double(),
                                   *th.as_double());
        return precise ? Scalar::uniform_precise(r, n) : Scalar::uniform(static_cast<float>(r), n);
      }
      std::vector<float> s0, s1, s2, s3, s4;
      const Lane l0 = lane(v, n, s0), l1 = lane(fl, n, s1), l2 = lane(fh, n, s2), l3 = lane(tl, n, s3),
                 l4 = lane(th, n, s4);
      std::vector<float> out = pooled_buf(n);
      for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(map_range(limit, l0[i], l1[i], l2[i], l3[i], l4[i]));
      }
      return Scalar::varying(std::move(out));
    }
    case ord<kinds::Remap>(): {
      const kinds::Remap& p = *kind.get_if<kinds::Remap>();
      const Scalar v = in(0);
      return map1(*this, v, n, [&](float x) { return remap(p.curve.keyframes, p.bipolar, x); });
    }
    // ---- channel kinds: all three outputs are computed and cached together;
    // port 0 and 1 are the first two, any other port the third ----
    case ord<kinds::ToChannelsRgb>():
    case ord<kinds::FromPolar>():
    case ord<kinds::ToPolar>(): {
      const std::size_t wanted = port < 2 ? port : 2;
      // Another name for the third output reads the one already computed.
      if (port != wanted)
        if (const Scalar* hit = cached_scalar(node, wanted, n)) return *hit;
      std::array<Scalar, 3> channels = channel_scalars(*this, g, s, cn, n);
      // eval_scalar caches the returned value under the requested port.
      for (std::size_t p = 0; p < channels.size(); ++p)
        if (p != port) store_scalar(node, p, n, channels[p]);
      return std::move(channels[wanted]);
    }
    default:
      break;
  }
  return Scalar::uniform(0.0f, n);
}

// ---- outside-world kinds ----

float osc_input_value(const OscValues& values, const OscInputParams& params) {
  const auto address = params.normalized_address();
  if (!address) return 0.0f;
  const OscInputValue* best = nullptr;
  for (const auto& [received, value] : values) {
    // Matching is by exact address until the control inputs' pattern
    // matcher is available.
    if (received != *address) continue;
    if (best == nullptr || value.seq > best->seq) best = &value;
  }
  if (best == nullptr || params.arg_index >= best->args.size()) return 0.0f;
  return best->args[params.arg_index].value_or(0.0f);
}

float Evaluator::midi_input_value(const EvalSources& s, std::size_t node, const MidiInputParams& params) {
  static const auto& logger = log::get("quorvexia_engine::engine::graph::eval::scalar_eval");
  const MidiInputParams p = params.sanitized();
  const MidiKey key{p.source, p.channel, p.number};
  const std::uint64_t log_key = (static_cast<std::uint64_t>(node) << 24) |
                                (std::uint64_t{static_cast<std::uint8_t>(p.source)} << 16) |
                                (std::uint64_t{p.channel} << 8) | p.number;
  const MidiValues& values = *s.midi_values;
  const auto it = values.find(key);
  if (it != values.end()) {
    const auto logged = midi_hits_logged_.find(log_key);
    if (logged == midi_hits_logged_.end() || logged->second != it->second.seq) {
      logger.info(
          "[MIDI INPUT NODE] node={} hit ch={} source={} number={} value={:.3f} seq={} snapshot_entries={}",
          node, p.channel + 1, to_string(p.source), p.number, it->second.value, it->second.seq,
          values.size());
      midi_hits_logged_.insert_or_assign(log_key, it->second.seq);
    }
    return it->second.value;
  }
  if (midi_misses_logged_.insert(log_key).second) {
    std::string available;
    std::size_t listed = 0;
    for (const auto& [k, v] : values) {
      if (listed == 8) break;
      if (listed++ > 0) available += ", ";
      available += fmt::format("ch{}:{}:{}", k.channel + 1, to_string(k.source), k.number);
    }
    logger.info("[MIDI INPUT NODE] node={} miss ch={} source={} number={} snapshot_entries={} available=[{}]",
                node, p.channel + 1, to_string(p.source), p.number, values.size(), available);
  }
  return 0.0f;
}

Scalar Evaluator::eval_audio_input(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                                   std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const clip::AudioParams& params = cn.kind.get_if<kinds::AudioInput>()->params;
  const Scalar gain = eval_scalar_input(g, s, cn, 0, n);
  const Scalar low = eval_scalar_input(g, s, cn, 1, n);
  const Scalar high = eval_scalar_input(g, s, cn, 2, n);

  const auto audio = s.audio_inputs.find(node);
  const float level = audio == s.audio_inputs.end() ? 0.0f : audio->second.level;
  const std::vector<float>* samples =
      audio == s.audio_inputs.end() || !audio->second.samples ? nullptr : audio->second.samples.get();
  const auto spectrum = s.spectra.find(node);

  const auto bin = [](float f) { return static_cast<float>(frequency_to_bin(f)); };

  std::vector<float> sg, sl, sh;
  const Lane lg = lane(gain, n, sg), ll = lane(low, n, sl), lh = lane(high, n, sh);
  std::vector<float> out = pooled_buf(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = point_position_at(i, n, s.point_position);
    float v = level;
    switch (params.mode) {
      case clip::AudioOutputMode::Loudness:
        break;
      case clip::AudioOutputMode::Spectrum: {
        if (spectrum == s.spectra.end()) {
          v = 0.0f;
          break;
        }
        const float b_lo = bin(ll[i]), b_hi = bin(lh[i]);
        const float p = b_lo + t * (b_hi - b_lo);
        const std::size_t fl = to_index(std::floor(p));
        const std::size_t k0 = fl > 255 ? 255 : fl;
        const std::size_t k1 = (fl > 254 ? 254 : fl) + 1;
        const float f = p - static_cast<float>(k0);
        const Spectrum& sp = spectrum->second;
        v = (1.0f - f) * sp[k0] + f * sp[k1];
        break;
      }
      case clip::AudioOutputMode::Waveform:
        if (samples != nullptr && !samples->empty()) {
          const std::size_t len = samples->size();
          const std::size_t k = to_index(std::floor(t * static_cast<float>(len - 1)));
          v = (*samples)[k < len - 1 ? k : len - 1];
        }
        break;
    }
    out[i] = v * lg[i];
  }
  return Scalar::varying(std::move(out));
}

// ---- generators and stateful kinds ----

Scalar Evaluator::eval_oscillator(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                                  std::size_t port, std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const Scalar cycles = eval_scalar_input(g, s, cn, 0, n), phase = eval_scalar_input(g, s, cn, 1, n),
               offset = eval_scalar_input(g, s, cn, 2, n), level = eval_scalar_input(g, s, cn, 3, n),
               exponent = eval_scalar_input(g, s, cn, 4, n), pulse = eval_scalar_input(g, s, cn, 5, n);
  const OscillatorInputs inputs{point_values(cycles), point_values(phase),    point_values(offset),
                                point_values(level),  point_values(exponent), point_values(pulse)};
  const bool with_quadrature = oscillator_computes_quadrature(quadrature_needed(node), port);
  std::vector<float> out = pooled_buf(n);
  std::vector<float> quad = with_quadrature ? pooled_buf(n) : std::vector<float>{};
  std::vector<float> ph = pooled_buf(n);
  eval_oscillator_samples_multi(cn.kind.get_if<kinds::Oscillator>()->waveform, inputs, n, s.point_position,
                                with_quadrature, out, quad, ph);
  Scalar out_s = Scalar::varying(std::move(out));
  Scalar phase_s = Scalar::varying(std::move(ph));
  store_scalar(node, 0, n, out_s);
  store_scalar(node, 2, n, phase_s);
  if (with_quadrature) {
    Scalar quad_s = Scalar::varying(std::move(quad));
    store_scalar(node, 1, n, quad_s);
    if (port == 1) return quad_s;
  }
  return port == 0 ? out_s : phase_s;
}

Scalar Evaluator::eval_phasor(const CompiledGraph& g, const EvalSources& s, std::size_t node, std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const kinds::Phasor& params = *cn.kind.get_if<kinds::Phasor>();
  const Scalar offset = eval_scalar_input(g, s, cn, 0, n);
  const float speed = read_once(g, s, cn, 1);
  const float spread = read_once(g, s, cn, 2);
  PhasorState& state =
      phasor_states_.try_emplace(cn.stable_id, PhasorState::fresh(s.time_seconds)).first->second;
  const PhasorClock clock{s.time_seconds, s.beat_position, s.time_scale};
  const std::size_t rate = static_cast<std::size_t>(params.bpm_sync_rate);
  const float d = phasor_spread_offset(s.laser_index, s.laser_count, spread);
  if (!params.unbounded) {
    const float ph = advance_phasor(params.bpm_sync, rate, clock, state, speed);
    return map1(*this, offset, n, [&](float o) { return phasor_bounded_value(ph, o, d); });
  }
  const double acc =
      advance_unbounded_phasor(params.bpm_sync, rate, clock, state, speed) + static_cast<double>(d);
  if (!offset.is_varying())
    return Scalar::uniform_precise(phasor_unbounded_value(acc, *offset.as_double()), n);
  return map1(*this, offset, n, [&](float o) { return phasor_unbounded_point(acc, o); });
}

Scalar Evaluator::eval_noise_node(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                                  std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const bool sync = cn.kind.get_if<kinds::Noise>()->sync_across_lasers;
  const Scalar detail = eval_scalar_input(g, s, cn, 0, n);
  const float speed = read_once(g, s, cn, 1);
  const Scalar level = eval_scalar_input(g, s, cn, 2, n);
  const float seed = read_once(g, s, cn, 3);
  NoiseState& state =
      noise_states_.try_emplace(cn.stable_id, NoiseState::fresh(s.time_seconds)).first->second;
  const NoiseInputs inputs{point_values(detail), point_values(level), speed, seed};
  const NoiseContext ctx{s.time_seconds, s.time_scale, s.laser_index, s.point_position};
  std::vector<float> out = pooled_buf(n);
  if (const auto one = eval_noise(inputs, n, sync, ctx, state, out)) {
    out.clear();
    if (buffer_pool_.size() < kBufferPoolLimit) buffer_pool_.push_back(std::move(out));
    return Scalar::uniform(*one, n);
  }
  return Scalar::varying(std::move(out));
}

Scalar Evaluator::eval_random_node(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                                   std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const RandomParams& params = cn.kind.get_if<kinds::Random>()->params;
  const Scalar position = eval_scalar_input(g, s, cn, 0, n);
  const Scalar min = eval_scalar_input(g, s, cn, 1, n);
  const Scalar max = eval_scalar_input(g, s, cn, 2, n);
  const float smooth = read_once(g, s, cn, 3);
  const float seed = read_once(g, s, cn, 4);
  const float trigger = read_once(g, s, cn, 5);
  const RandomStateKey key{cn.stable_id, !params.sync_across_lasers, s.laser_index};
  RandomTriggerState& state =
      random_states_.try_emplace(key, RandomTriggerState::fresh(trigger)).first->second;
  RandomInputs inputs;
  inputs.position = point_values(position);
  inputs.position_precise = position.as_double().value_or(static_cast<double>(position.first()));
  inputs.min = point_values(min);
  inputs.max = point_values(max);
  inputs.smooth = smooth;
  inputs.seed = seed;
  inputs.trigger = trigger;
  std::vector<float> out = pooled_buf(n);
  if (const auto one = eval_random(params, cn.stable_id, inputs, n, s.laser_index, state, out)) {
    out.clear();
    if (buffer_pool_.size() < kBufferPoolLimit) buffer_pool_.push_back(std::move(out));
    return Scalar::uniform(*one, n);
  }
  return Scalar::varying(std::move(out));
}

Scalar Evaluator::eval_counter(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                               std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const kinds::Counter& params = *cn.kind.get_if<kinds::Counter>();
  CounterInputs inputs;
  inputs.beat_position = s.beat_position;
  inputs.trigger = read_once(g, s, cn, 0);
  inputs.reset = read_once(g, s, cn, 1);
  inputs.step = read_once(g, s, cn, 2);
  inputs.min = read_once(g, s, cn, 3);
  inputs.max = read_once(g, s, cn, 4);
  const CounterStateKey key{cn.stable_id, params.count_on, s.laser_index};
  CounterState& state = counter_states_.try_emplace(key, CounterState::fresh(inputs)).first->second;
  return Scalar::uniform(state.advance(inputs, params.count_on, params.limit), n);
}

Scalar Evaluator::eval_chase(const CompiledGraph& g, const EvalSources& s, std::size_t node, std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const kinds::LaserChase& params = *cn.kind.get_if<kinds::LaserChase>();
  const float phase = read_once(g, s, cn, 1);
  const float width = read_once(g, s, cn, 2);
  const float fade = read_once(g, s, cn, 3);
  if (s.laser_count < 2) return Scalar::uniform(1.0f, n);
  ChaseRandomState& state = chase_states_[cn.stable_id];
  return Scalar::uniform(
      laser_chase_brightness(params.direction, s.laser_index, s.laser_count, state, phase, width, fade), n);
}

Scalar Evaluator::eval_envelope_node(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                                     std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const kinds::Envelope& params = *cn.kind.get_if<kinds::Envelope>();
  const Scalar hit = eval_scalar_input(g, s, cn, 0, n);
  const Scalar duration = eval_scalar_input(g, s, cn, 1, n);
  std::optional<double> trigger;
  if (const auto it = envelope_triggers_.find(cn.stable_id); it != envelope_triggers_.end()) {
    std::optional<double> pending = it->second;
    trigger = take_due_trigger(pending, s.time_seconds);
    if (!pending) envelope_triggers_.erase(it);
  }
  const auto polarity = s.wired_envelope_polarity.find(node);
  const float threshold = envelope_threshold(polarity != s.wired_envelope_polarity.end() && polarity->second);
  EnvelopeState& state = envelope_states_[cn.stable_id];
  std::vector<float> out = pooled_buf(n);
  eval_envelope(params.params.keyframes, EnvelopeInputs{point_values(hit), point_values(duration)}, threshold,
                s.time_seconds, s.time_scale, trigger, state, out);
  return Scalar::varying(std::move(out));
}

}  // namespace quorvexia::engine::graph
