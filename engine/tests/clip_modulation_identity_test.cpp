#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"

using namespace quorvexia::engine::clip;

namespace clip_modulation_identity_test {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

ModulationTarget target(OwnerKind owner, ParameterType param) { return {ParameterOwner::of(owner), param}; }

ModulationRouting routing(std::uint64_t id,
                          ModulationTarget t = target(OwnerKind::Color, ParameterType::ColorHue),
                          std::optional<std::uint64_t> layer = std::nullopt) {
  return ModulationRouting{id, 0, t, layer, 1.0f, false, std::nullopt};
}

std::vector<std::uint64_t> ids(const std::vector<ModulationRouting>& list) {
  std::vector<std::uint64_t> out;
  for (const ModulationRouting& r : list) out.push_back(r.id);
  return out;
}

TEST(ClipModulationIdentity, FreshIdsAndCounters) {
  ClipModulationState s;
  auto m = s.try_add_envelope_modulator();
  ASSERT_TRUE(m);
  EXPECT_EQ(**m, Modulator::new_envelope(0));
  auto r = s.try_add_routing(0, target(OwnerKind::Color, ParameterType::ColorHue), 7, 0.5f);
  ASSERT_TRUE(r);
  EXPECT_EQ(**r, (ModulationRouting{1, 0, target(OwnerKind::Color, ParameterType::ColorHue), 7, 0.5f, false,
                                    std::nullopt}));
  EXPECT_EQ(s.next_modulator_id, 1u);
  EXPECT_EQ(s.next_routing_id, 2u);

  // Ids skip past the ones in use; a counter ahead of them is honoured.
  ClipModulationState lagging;
  lagging.modulators = {Modulator::new_noise(5), Modulator::new_noise(2)};
  EXPECT_EQ(lagging.try_allocate_modulator_id(), 6u);
  EXPECT_EQ(lagging.next_modulator_id, 7u);
  lagging.next_modulator_id = 10;
  EXPECT_EQ(lagging.try_allocate_modulator_id(), 10u);

  // A new routing takes the slot of the one that held it, and stands last.
  ClipModulationState slots;
  slots.routings = {routing(4), routing(5, target(OwnerKind::Shape, ParameterType::ShapeSize))};
  auto replaced =
      slots.try_add_routing(9, target(OwnerKind::Color, ParameterType::ColorHue), std::nullopt, 1.0f);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(ids(slots.routings), (std::vector<std::uint64_t>{5, 6}));
  EXPECT_EQ((*replaced)->source_id, 9u);
}

TEST(ClipModulationIdentity, NoIdIsLeftAtTheTopOfTheRange) {
  ClipModulationState full;
  full.modulators = {Modulator::new_oscillator(kMax)};
  const ClipModulationState before = full;
  auto m = full.try_add_noise_modulator();
  ASSERT_FALSE(m);
  EXPECT_TRUE(m.error().is<ModulationIdentityError::Exhausted>());
  EXPECT_EQ(full, before);

  ClipModulationState counter;
  counter.next_modulator_id = kMax;
  counter.next_routing_id = kMax;
  EXPECT_FALSE(counter.try_allocate_modulator_id());
  EXPECT_FALSE(
      counter.try_add_routing(0, target(OwnerKind::Color, ParameterType::ColorHue), std::nullopt, 1.0f));
  EXPECT_TRUE(counter.routings.empty());
  EXPECT_EQ(counter.next_modulator_id, kMax);

  std::ostringstream text;
  text << ModulationIdentityError(ModulationIdentityError::DuplicateModulatorId{7});
  EXPECT_EQ(text.str(), "DuplicateModulatorId(7)");
  EXPECT_EQ(ModulationIdentityError{}.debug_string(), "Exhausted");
}

TEST(ClipModulationIdentity, RepairingRoutingIds) {
  const struct {
    std::vector<std::uint64_t> ids;
    std::uint64_t counter;
    std::vector<std::uint64_t> repaired;  // empty: Exhausted
    std::uint64_t next;
  } cases[] = {
      {{0, 3, 3, 0}, 0, {4, 3, 5, 6}, 7}, {{2, 9}, 0, {2, 9}, 10}, {{0, 0}, 5, {5, 6}, 7},
      {{6, 0, 7}, 5, {6, 8, 7}, 9},       {{0}, 0, {1}, 2},        {{}, 3, {}, 3},
      {{kMax, 4}, 0, {kMax, 4}, kMax},    {{kMax, 0}, 0, {}, 0},   {{kMax, kMax}, 0, {}, 0},
  };
  for (const auto& c : cases) {
    ClipModulationState s;
    for (std::uint64_t id : c.ids)
      s.routings.push_back(routing(id, target(OwnerKind::Color, ParameterType::ColorHue), s.routings.size()));
    s.next_routing_id = c.counter;
    const ClipModulationState before = s;
    const auto result = s.try_ensure_routing_ids();
    if (c.repaired.empty() && !c.ids.empty()) {
      ASSERT_FALSE(result);
      EXPECT_TRUE(result.error().is<ModulationIdentityError::Exhausted>());
      EXPECT_EQ(s, before);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(ids(s.routings), c.repaired);
    EXPECT_EQ(s.next_routing_id, c.next);
  }
}

TEST(ClipModulationIdentity, ModulatorsByKindAndPosition) {
  ClipModulationState s;
  s.modulators = {Modulator::new_oscillator(7), Modulator::new_envelope(3), Modulator::new_oscillator(4)};
  s.routings = {routing(1), routing(2, target(OwnerKind::Shape, ParameterType::ShapeSize)), routing(3)};
  s.routings[0].source_id = 7;
  s.routings[1].source_id = 4;
  s.routings[2].source_id = 7;
  const struct {
    ModulatorType kind;
    std::uint64_t position;
    std::optional<std::uint64_t> id;
  } cases[] = {
      {ModulatorType::Oscillator, 1, 7},
      {ModulatorType::Oscillator, 2, 4},
      {ModulatorType::Envelope, 1, 3},
      {ModulatorType::Oscillator, 0, std::nullopt},
      {ModulatorType::Oscillator, 3, std::nullopt},
      {ModulatorType::Noise, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    const Modulator* m = std::as_const(s).find_modulator(c.kind, c.position);
    EXPECT_EQ(m ? std::optional(m->id) : std::nullopt, c.id) << name(c.kind) << " " << c.position;
  }
  EXPECT_EQ(s.modulator_position(4), 2u);
  EXPECT_EQ(s.modulator_position(3), 1u);
  EXPECT_EQ(s.modulator_position(99), std::nullopt);

  EXPECT_TRUE(s.remove_modulator(7));
  EXPECT_FALSE(s.remove_modulator(7));
  EXPECT_EQ(s.find_modulator(ModulatorType::Oscillator, 1)->id, 4u);
  EXPECT_EQ(ids(s.routings), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(s.next_modulator_id, 0u);  // counters never go down (nor up here)
}

}  // namespace clip_modulation_identity_test
