// Mask parameter writes and their order, automation values reaching mask
// layers, and the mask modulator: routed values, invert, shape kinds
// without the parameter, rebuilds that keep the evaluator.
#include <gtest/gtest.h>

#include "engine/clip_handler/mask_modulation.hpp"

namespace clip_handler_mask_modulation_test {

namespace qc = quorvexia::engine::clip;
namespace qh = quorvexia::engine::clip_handler;
namespace qg = quorvexia::engine::graph;
using qc::ParameterType;
using P = qc::ParameterType;

constexpr std::uint64_t kClip = 77;
constexpr std::uint64_t kLayer = 5;

qc::MaskLayer mask_of(qc::MaskShape shape) {
  qc::MaskLayer m;
  m.mask_shape = shape;
  return m;
}

const qc::MaskRect& rect_of(const qc::MaskLayer& m) { return std::get<qc::MaskRect>(m.mask_shape.shape); }

TEST(ClipHandlerMaskWrites, CornerRadiusIsClampedAgainstTheExtentsOfTheSameList) {
  struct Case {
    std::vector<qh::MaskWrite> writes;
    float corner;
  };
  const Case cases[] = {
      {{{P::MaskCornerRadius, 0.3f}, {P::MaskHalfHeight, 0.4f}}, 0.3f},  // sorted: the height first
      {{{P::MaskHalfHeight, 0.05f}}, 0.05f},
      {{{P::MaskCornerRadius, 0.9f}}, 0.1f},
  };
  for (auto c : cases) {
    qc::MaskLayer m = mask_of(qc::MaskShape{qc::MaskRect{0, 0, 0.5f, 0.1f, 0, 0.1f}});
    qh::sort_mask_writes(c.writes);
    qh::apply_mask_writes(m, c.writes);
    EXPECT_FLOAT_EQ(rect_of(m).corner_radius, c.corner);
  }
}

TEST(ClipHandlerMaskWrites, OverridesReachEveryMaskLayerAndTheLayerOwnWins) {
  using qc::MacroOwner;
  using qc::MacroOwnerKind;
  using qc::MacroTarget;
  const MacroTarget radius = MacroTarget::param(MacroOwner::of(MacroOwnerKind::Mask), P::MaskRadius);
  const qh::AutomationValues clip_wide{
      {radius, 0.3f},
      {MacroTarget::node_input(3, "gain"), 0.5f},
      {MacroTarget::param(MacroOwner::of(MacroOwnerKind::Color), P::ColorHue), 0.2f}};
  const qh::AutomationValues own{{radius, 0.6f}};
  EXPECT_EQ(qh::mask_writes_from_overrides(clip_wide, nullptr),
            (std::vector<qh::MaskWrite>{{P::MaskRadius, 0.3f}}));
  EXPECT_EQ(qh::mask_writes_from_overrides(clip_wide, &own),
            (std::vector<qh::MaskWrite>{{P::MaskRadius, 0.6f}}));

  const qh::AutomationValues rect{
      {MacroTarget::param(MacroOwner::of(MacroOwnerKind::Mask), P::MaskCornerRadius), 0.2f},
      {MacroTarget::param(MacroOwner::of(MacroOwnerKind::Mask), P::MaskHalfWidth), 0.4f}};
  EXPECT_EQ(qh::mask_writes_from_overrides(rect, nullptr),
            (std::vector<qh::MaskWrite>{{P::MaskHalfWidth, 0.4f}, {P::MaskCornerRadius, 0.2f}}));
  EXPECT_TRUE(qh::mask_writes_from_overrides({{MacroTarget::node_input(3, "gain"), 0.5f}}, nullptr).empty());
}

// A unipolar sequencer that stays at `level`.
qc::Modulator steady_sequencer(std::uint64_t id, float level) {
  qc::Modulator m = qc::Modulator::new_sequencer(id);
  m.sequencer_params.keyframes.assign(2, {});
  m.sequencer_params.keyframes[0].value = level;
  m.sequencer_params.keyframes[1].phase = 0.5f;
  m.sequencer_params.keyframes[1].value = level;
  return m;
}

qc::ModulationRouting mask_routing(std::uint64_t source, ParameterType param, float amount,
                                   bool invert = false, std::optional<std::uint64_t> layer = kLayer) {
  qc::ModulationRouting r;
  r.id = 100 + static_cast<std::uint64_t>(param);
  r.source_id = source;
  r.target = qc::ModulationTarget{qc::ParameterOwner::of(qc::OwnerKind::Mask), param};
  r.layer_id = layer;
  r.amount = amount;
  r.invert = invert;
  return r;
}

struct Tick {
  qh::EvalTime time{};
  qh::AudioTable audio;
  qh::SpectrumTable spectra;
  qh::ControlSnapshots controls;
  qh::SourceInputs inputs() const { return {time, audio, spectra, controls}; }
};

// The tick's mask of one layer under that modulation.
qc::MaskLayer tick_mask(const qc::MaskLayer& configured,
                        std::shared_ptr<const qc::ClipModulationState> modulation,
                        std::span<const qh::MaskWrite> pending = {}) {
  const Tick tick;
  std::optional<qh::MaskModulator> modulator;
  qc::MaskLayer out;
  qh::update_tick_mask(out, configured, pending, modulator, modulation, kClip, kLayer, tick.inputs());
  return out;
}

float radius_of(const qc::MaskLayer& m) { return std::get<qc::MaskCircle>(m.mask_shape.shape).r; }

TEST(ClipHandlerMaskModulator, RoutedModulatorsMoveTheMaskUnclamped) {
  struct Case {
    std::vector<qc::ModulationRouting> routings;
    float radius;
  };
  const Case cases[] = {
      {{mask_routing(1, P::MaskRadius, 1.0f)}, 0.875f},        // 0.5 + 1.5 × 0.25
      {{mask_routing(1, P::MaskRadius, 1.0f, true)}, 1.625f},  // 0.5 + 1.5 × 0.75, past the range
      {{mask_routing(1, P::MaskRadius, 1.0f, false, std::nullopt)}, 0.5f},  // every layer: not a mask's
      {{mask_routing(9, P::MaskRadius, 1.0f)}, 0.5f},                       // no such modulator
      {{mask_routing(1, P::MaskRadiusX, 1.0f)}, 0.5f},                      // not a circle's
      {{mask_routing(1, P::MaskRadius, 0.5f), mask_routing(1, P::MaskCenterX, 1.0f)}, 0.6875f},
  };
  for (const auto& c : cases) {
    auto modulation = std::make_shared<qc::ClipModulationState>();
    modulation->modulators = {steady_sequencer(1, 0.25f)};
    modulation->routings = c.routings;
    const qc::MaskLayer m = tick_mask(mask_of(qc::MaskShape{qc::MaskCircle{0, 0, 0.5f}}), modulation);
    EXPECT_FLOAT_EQ(radius_of(m), c.radius);
  }
}

TEST(ClipHandlerMaskModulator, EllipseTakesItsOwnRadiiOnlyAndOverridesComeFirst) {
  auto modulation = std::make_shared<qc::ClipModulationState>();
  modulation->modulators = {steady_sequencer(1, 0.25f)};
  modulation->routings = {mask_routing(1, P::MaskRadius, 1.0f), mask_routing(1, P::MaskRadiusY, 1.0f)};
  const qh::MaskWrite pending[] = {{P::MaskRadiusY, 0.2f}, {P::MaskRadiusX, 0.3f}};
  const qc::MaskLayer m =
      tick_mask(mask_of(qc::MaskShape{qc::MaskEllipse{0, 0, 0.5f, 0.5f, 0}}), modulation, pending);
  const auto& e = std::get<qc::MaskEllipse>(m.mask_shape.shape);
  EXPECT_FLOAT_EQ(e.rx, 0.3f);
  EXPECT_FLOAT_EQ(e.ry, 0.2f + 1.5f * 0.25f);
}

TEST(ClipHandlerMaskModulator, ClipWithoutModulatorsHasNoGraph) {
  auto modulation = std::make_shared<qc::ClipModulationState>();
  modulation->routings = {mask_routing(1, P::MaskRadius, 1.0f)};
  const qh::MaskWrite pending[] = {{P::MaskRadius, 0.25f}};
  std::optional<qh::MaskModulator> modulator;
  const Tick tick;
  qc::MaskLayer out;
  qh::update_tick_mask(out, mask_of(qc::MaskShape{}), pending, modulator, modulation, kClip, kLayer,
                       tick.inputs());
  ASSERT_TRUE(modulator.has_value());
  EXPECT_FALSE(modulator->has_graph());
  EXPECT_FLOAT_EQ(radius_of(out), 0.25f);
}

TEST(ClipHandlerMaskModulator, AnotherModulationObjectRebuildsKeepingTheEvaluator) {
  auto first = std::make_shared<const qc::ClipModulationState>(
      qc::ClipModulationState{{steady_sequencer(1, 0.25f)}, {}, 2, 0});
  std::optional<qh::MaskModulator> modulator;
  modulator.emplace(first, kClip, qg::Evaluator(1234));
  qh::ensure_mask_modulator(modulator, first, kClip);
  EXPECT_TRUE(modulator->built_from(first.get()));

  auto equal_copy = std::make_shared<const qc::ClipModulationState>(*first);
  qh::ensure_mask_modulator(modulator, equal_copy, kClip);
  EXPECT_TRUE(modulator->built_from(equal_copy.get()));
  EXPECT_EQ(modulator->evaluator().seed(), 1234u);
  EXPECT_EQ(modulator->modulator_nodes().size(), 1u);
}

TEST(ClipHandlerMaskModulator, TriggeredEnvelopesRunUntilTheyComplete) {
  auto modulation = std::make_shared<qc::ClipModulationState>();
  modulation->modulators = {qc::Modulator::new_envelope(3)};
  modulation->routings = {mask_routing(3, P::MaskRadius, 1.0f)};
  Tick tick;
  std::optional<qh::MaskModulator> modulator;
  qc::MaskLayer out;
  qh::update_tick_mask(out, mask_of(qc::MaskShape{}), {}, modulator, modulation, kClip, kLayer,
                       tick.inputs());
  EXPECT_TRUE(modulator->envelopes_complete());
  modulator->trigger_envelope(3, 0.0f);
  tick.time.seconds = 0.1;
  qh::update_tick_mask(out, mask_of(qc::MaskShape{}), {}, modulator, modulation, kClip, kLayer,
                       tick.inputs());
  EXPECT_FALSE(modulator->envelopes_complete());
  tick.time.seconds = 5.0;  // past the envelope's second
  qh::update_tick_mask(out, mask_of(qc::MaskShape{}), {}, modulator, modulation, kClip, kLayer,
                       tick.inputs());
  EXPECT_TRUE(modulator->envelopes_complete());
}

}  // namespace clip_handler_mask_modulation_test
