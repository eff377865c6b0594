// Declarations of the stepping and triggered signals: Random, Counter,
// Envelope and Sequencer.
#include "engine/graph/kinds/steps.hpp"

#include <array>
#include <optional>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/eval/point_map.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/counter.hpp"
#include "engine/graph/ops/envelope.hpp"
#include "engine/graph/ops/random.hpp"
#include "engine/graph/ops/sequencer.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;
using point_map::point_values;

// ---- Random ----

constexpr std::array kRandomIn{
    num("position", "Position", 0.0f,
        "Picks the value: each whole number is a new step, and the sequence repeats every Steps positions. "
        "Connect BPM's Beat Position for one new value per beat."),
    num("min", "Min", 0.0f, -1.0f, 1.0f, 0.001f,
        "Low end of the output range. Values spread evenly between Min and Max."),
    num("max", "Max", 1.0f, -1.0f, 1.0f, 0.001f,
        "High end of the output range. Setting it below Min inverts the range."),
    num("smooth", "Smooth", 0.0f, 0.0f, 1.0f, 0.001f,
        "How the output moves to the next value: 0 jumps at each step, 1 glides across the whole step, and "
        "values between finish the glide early and hold."),
    num("seed", "Seed", 0.0f, 0.0f, 99999.0f, 1.0f, "Different seeds produce different random sequences."),
    num("trigger", "Trigger", 0.0f, 0.0f, 1.0f, 0.001f,
        "Each rise through 0.5 steps to the next value, on top of Position. Unconnected, Position alone "
        "picks "
        "the value."),
};
constexpr std::array kRandomRows{in_row("position"),
                                 in_row("min"),
                                 in_row("max"),
                                 in_row("smooth"),
                                 cfg(ConfigField::RandomSteps),
                                 cfg(ConfigField::RandomSyncAcrossLasers),
                                 in_row("seed"),
                                 in_row("trigger")};
constexpr std::array<std::string_view, 3> kRandomPointInputs{"position", "min", "max"};

struct RandomIn {
  static constexpr std::size_t position = input_index(kRandomIn, "position");
  static constexpr std::size_t min = input_index(kRandomIn, "min");
  static constexpr std::size_t max = input_index(kRandomIn, "max");
  static constexpr std::size_t smooth = input_index(kRandomIn, "smooth");
  static constexpr std::size_t seed = input_index(kRandomIn, "seed");
  static constexpr std::size_t trigger = input_index(kRandomIn, "trigger");
};

Scalar eval_random_node(NodeEval& e, std::size_t, std::size_t n) {
  using In = RandomIn;
  const EvalSources& s = e.sources();
  const RandomParams& params = e.params<Random>().params;
  const Scalar position = e.scalar(In::position, n);
  const Scalar min = e.scalar(In::min, n);
  const Scalar max = e.scalar(In::max, n);
  const float smooth = e.once(In::smooth);
  const float seed = e.once(In::seed);
  const float trigger = e.once(In::trigger);
  const RandomStateKey key{e.stable_id(), !params.sync_across_lasers, s.laser_index};
  RandomTriggerState& state =
      e.states().randoms.try_emplace(key, RandomTriggerState::fresh(trigger)).first->second;
  RandomInputs inputs;
  inputs.position = point_values(position);
  inputs.position_precise = position.as_double().value_or(static_cast<double>(position.first()));
  inputs.min = point_values(min);
  inputs.max = point_values(max);
  inputs.smooth = smooth;
  inputs.seed = seed;
  inputs.trigger = trigger;
  std::vector<float> out = e.buffer(n);
  if (const auto one = eval_random(params, e.stable_id(), inputs, n, s.laser_index, state, out)) {
    e.give_back(std::move(out));
    return Scalar::uniform(*one, n);
  }
  return Scalar::varying(std::move(out));
}

// ---- Counter ----

constexpr std::array kCounterIn{
    num("trigger", "Trigger", 0.0f, 0.0f, 1.0f, 0.001f,
        "With Count On set to Trigger, each rise through 0.5 counts one Step."),
    num("reset", "Reset", 0.0f, 0.0f, 1.0f, 0.001f,
        "While at or above 0.5, holds the count at Min, or at Max when Step is negative. Counting resumes "
        "once "
        "it falls."),
    num("step", "Step", 1.0f, "Added on each count. Make it negative to count down."),
    num("min", "Min", 0.0f, "Lowest count. The count starts here, or at Max when Step is negative."),
    num("max", "Max", 7.0f, "Highest count."),
};
constexpr std::array kCounterOut{out("count", "Count")};
constexpr std::array kCounterRows{cfg(ConfigField::CounterCountOn),
                                  in_row("trigger"),
                                  in_row("reset"),
                                  in_row("step"),
                                  in_row("min"),
                                  in_row("max"),
                                  cfg(ConfigField::CounterLimit)};
constexpr std::array<std::string_view, 5> kCounterWords = {"count", "increment", "accumulate", "step",
                                                           "beat"};

struct CounterIn {
  static constexpr std::size_t trigger = input_index(kCounterIn, "trigger");
  static constexpr std::size_t reset = input_index(kCounterIn, "reset");
  static constexpr std::size_t step = input_index(kCounterIn, "step");
  static constexpr std::size_t min = input_index(kCounterIn, "min");
  static constexpr std::size_t max = input_index(kCounterIn, "max");
};

Scalar eval_counter(NodeEval& e, std::size_t, std::size_t n) {
  using In = CounterIn;
  const Counter& params = e.params<Counter>();
  CounterInputs inputs;
  inputs.beat_position = e.sources().beat_position;
  inputs.trigger = e.once(In::trigger);
  inputs.reset = e.once(In::reset);
  inputs.step = e.once(In::step);
  inputs.min = e.once(In::min);
  inputs.max = e.once(In::max);
  const CounterStateKey key{e.stable_id(), params.count_on, e.sources().laser_index};
  CounterState& state = e.states().counters.try_emplace(key, CounterState::fresh(inputs)).first->second;
  return Scalar::uniform(state.advance(inputs, params.count_on, params.limit), n);
}

// ---- Envelope ----

constexpr std::array kEnvelopeIn{
    num("hit", "Hit", 0.0f, 0.0f, 1.0f, 0.001f,
        "Trigger input. A rising signal above the threshold starts playback."),
    num("duration", "Duration", 1.0f, 0.01f, 10.0f, 0.01f,
        "Overrides the envelope's base duration, in seconds."),
};
constexpr auto kEnvelopeRows = input_rows(kEnvelopeIn);
constexpr std::array kEnvelopeExtra{ConfigField::EnvelopeDuration, ConfigField::CurveKeyframes,
                                    ConfigField::CurveWidth};

struct EnvelopeIn {
  static constexpr std::size_t hit = input_index(kEnvelopeIn, "hit");
  static constexpr std::size_t duration = input_index(kEnvelopeIn, "duration");
};

// An unconnected duration input starts at the envelope's own duration.
std::optional<float> envelope_input_default(const NodeKind& kind, std::size_t input) {
  if (input == EnvelopeIn::duration) return kind.get_if<Envelope>()->params.duration;
  return std::nullopt;
}

Scalar eval_envelope_node(NodeEval& e, std::size_t, std::size_t n) {
  using In = EnvelopeIn;
  const EvalSources& s = e.sources();
  NodeStates& states = e.states();
  const Envelope& params = e.params<Envelope>();
  const Scalar hit = e.scalar(In::hit, n);
  const Scalar duration = e.scalar(In::duration, n);
  std::optional<double> trigger;
  if (const auto it = states.envelope_triggers.find(e.stable_id()); it != states.envelope_triggers.end()) {
    std::optional<double> pending = it->second;
    trigger = take_due_trigger(pending, s.time_seconds);
    if (!pending) states.envelope_triggers.erase(it);
  }
  const auto polarity = s.wired_envelope_polarity.find(e.position());
  const float threshold = envelope_threshold(polarity != s.wired_envelope_polarity.end() && polarity->second);
  EnvelopeState& state = states.envelopes[e.stable_id()];
  std::vector<float> out = e.buffer(n);
  eval_envelope(params.params.keyframes, EnvelopeInputs{point_values(hit), point_values(duration)}, threshold,
                s.time_seconds, s.time_scale, trigger, state, out);
  return Scalar::varying(std::move(out));
}

// ---- Sequencer ----

constexpr std::array kSequencerRows{cfg(ConfigField::SequencerBipolar), cfg(ConfigField::SequencerBeats),
                                    cfg(ConfigField::SequencerRate)};
constexpr std::array kSequencerExtra{ConfigField::CurveKeyframes, ConfigField::SequencerSnap,
                                     ConfigField::SequencerSeed, ConfigField::CurveWidth};

Scalar eval_sequencer(NodeEval& e, std::size_t, std::size_t n) {
  const clip::SequencerParams& p = e.params<Sequencer>().params;
  return Scalar::uniform(
      sequencer_output(sample_sequencer(p, e.stable_id(), e.sources().beat_position), p.bipolar), n);
}

}  // namespace

constinit const KindInfo Random::kInfo{
    .name = kName,
    .title = "Random",
    .description = "Random value per position step or Trigger hit.",
    .schema = tables(kRandomIn, kOutScalar, kRandomRows),
    .input_rates = {InputRates::Mode::Listed, kRandomPointInputs},
    .output_rate = OutputRate::Inputs,
    .make = [] { return NodeKind(Random{.params = RandomParams{.steps = 8, .sync_across_lasers = true}}); },
    .evaluation = {.scalar = &eval_random_node},
};

constinit const KindInfo Counter::kInfo{
    .name = kName,
    .title = "Counter",
    .description = "Counts up or down one Step on every beat or Trigger hit.",
    .search_words = kCounterWords,
    .schema = tables(kCounterIn, kCounterOut, kCounterRows),
    .output_rate = OutputRate::Frame,
    .make = [] { return NodeKind(Counter{.count_on = CountOn::Beat, .limit = MapRangeLimit::Loop}); },
    .evaluation = {.scalar = &eval_counter},
};

constinit const KindInfo Envelope::kInfo{
    .name = kName,
    .title = "Envelope",
    .description = "Attack-release curve trigger.",
    .schema = tables(kEnvelopeIn, kOutScalar, kEnvelopeRows),
    .extra_settings = kEnvelopeExtra,
    .own_input_default = &envelope_input_default,
    .input_rates = {InputRates::Mode::AllPoint},
    .output_rate = OutputRate::Inputs,
    .make =
        [] {
          Envelope k;
          k.params.duration = 1.0f;
          k.params.keyframes = clip::default_envelope_keyframes();
          k.width = kDefaultNodeWidth;
          return NodeKind(std::move(k));
        },
    .evaluation = {.scalar = &eval_envelope_node},
};

constinit const KindInfo Sequencer::kInfo{
    .name = kName,
    .title = "Sequencer",
    .description = "Step-based value sequencer.",
    .schema = tables({}, kOutScalar, kSequencerRows),
    .extra_settings = kSequencerExtra,
    .output_rate = OutputRate::Frame,
    .make =
        [] {
          Sequencer k;
          k.params.beats = 4;
          k.params.keyframes = clip::default_sequencer_keyframes();
          k.params.rate_sync_rate = clip::SyncRate::Bpm;
          k.params.bipolar = false;
          k.params.snap = clip::SequencerSnap::Sixteenth;
          k.params.seed = 0;
          k.width = kDefaultNodeWidth;
          return NodeKind(std::move(k));
        },
    .evaluation = {.scalar = &eval_sequencer},
};

}  // namespace quorvexia::engine::graph::kinds
