#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"
#include "testing/alloc_counter.hpp"

using namespace quorvexia::engine::clip;
using quorvexia::heap::allocation_count;

namespace clip_routings_test {

ModulationTarget target(OwnerKind owner, ParameterType param) { return {ParameterOwner::of(owner), param}; }

ModulationRouting routing(std::uint64_t id, ModulationTarget t,
                          std::optional<std::uint64_t> layer = std::nullopt) {
  return ModulationRouting{id, id * 10, t, layer, 1.0f, false, std::nullopt};
}

std::vector<std::uint64_t> ids(const std::vector<ModulationRouting>& list) {
  std::vector<std::uint64_t> out;
  for (const ModulationRouting& r : list) out.push_back(r.id);
  return out;
}

// The rule as it reads: a routing stays when no later routing shares its slot.
std::vector<std::uint64_t> survivors_by_pairs(const std::vector<ModulationRouting>& list) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < list.size() && !later; ++j) later = same_slot(list[i], list[j]);
    if (!later) out.push_back(list[i].id);
  }
  return out;
}

TEST(ClipRoutings, TheLastRoutingOfEachSlotSurvives) {
  const ModulationTarget scale_x = target(OwnerKind::Transform, ParameterType::ScaleX);
  const ModulationTarget hue = target(OwnerKind::Color, ParameterType::ColorHue);
  const auto osc = [](std::uint64_t position) {
    return ModulationTarget{ParameterOwner::modulator(ModulatorType::Oscillator, position),
                            ParameterType::OscLevel};
  };
  const struct {
    const char* what;
    std::vector<ModulationRouting> list;
    std::vector<std::uint64_t> kept;
  } cases[] = {
      {"same parameter, all layers", {routing(1, scale_x), routing(2, scale_x)}, {2}},
      {"different layers", {routing(1, scale_x, 3), routing(2, scale_x, 4)}, {1, 2}},
      {"all layers and one layer", {routing(1, scale_x), routing(2, scale_x, 3)}, {1, 2}},
      {"level and lightness of a colour owner",
       {routing(1, target(OwnerKind::DotColor, ParameterType::ColorLevel), 5),
        routing(2, target(OwnerKind::DotColor, ParameterType::ColorLightness), 5)},
       {2}},
      {"level and lightness elsewhere",
       {routing(1, target(OwnerKind::Shape, ParameterType::ColorLevel)),
        routing(2, target(OwnerKind::Shape, ParameterType::ColorLightness))},
       {1, 2}},
      {"modulator positions", {routing(1, osc(1)), routing(2, osc(2)), routing(3, osc(1))}, {2, 3}},
      {"interleaved slots",
       {routing(1, hue), routing(2, scale_x), routing(3, hue), routing(4, scale_x)},
       {3, 4}},
      {"no conflict", {routing(5, hue), routing(1, scale_x), routing(3, osc(1))}, {5, 1, 3}},
  };
  for (const auto& c : cases) {
    std::vector<ModulationRouting> list = c.list;
    keep_last_per_slot(list);
    EXPECT_EQ(ids(list), c.kept) << c.what;
  }
}

TEST(ClipRoutings, LongListsGiveTheSameSurvivorsAsComparingEveryPair) {
  std::mt19937 rng(15);
  for (std::size_t n : {64u, 200u, 3000u}) {
    std::vector<ModulationRouting> list;
    for (std::uint64_t i = 0; i < n; ++i) {
      const auto owner = static_cast<OwnerKind>(rng() % 20);
      const ParameterOwner o =
          owner == OwnerKind::Modulator
              ? ParameterOwner::modulator(static_cast<ModulatorType>(rng() % 5), rng() % 3)
              : ParameterOwner::of(owner);
      const auto param = static_cast<ParameterType>(9 + rng() % 6);  // the colour parameters and ScaleX
      const std::optional<std::uint64_t> layer = rng() % 3 == 0 ? std::nullopt : std::optional(rng() % 4);
      list.push_back(routing(i + 1, ModulationTarget{o, param}, layer));
    }
    const std::vector<std::uint64_t> expected = survivors_by_pairs(list);
    ASSERT_LT(expected.size(), n);  // conflicts happened
    keep_last_per_slot(list);
    EXPECT_EQ(ids(list), expected) << n;
  }
}

TEST(ClipRoutings, AListWithoutConflictsIsLeftAloneWithoutAllocating) {
  for (std::size_t n : {10u, 1000u}) {
    std::vector<ModulationRouting> list;
    for (std::uint64_t i = 0; i < n; ++i)
      list.push_back(routing(i + 1, target(OwnerKind::Color, ParameterType::ColorHue), i));
    const std::vector<ModulationRouting> before = list;
    keep_last_per_slot(list);  // a long list's table is made once per thread
    const std::size_t allocations = allocation_count();
    keep_last_per_slot(list);
    EXPECT_EQ(allocation_count(), allocations) << n;
    EXPECT_EQ(list, before);
  }
}

TEST(ClipRoutings, ReplacingAndEditingTheList) {
  const ModulationTarget hue = target(OwnerKind::Color, ParameterType::ColorHue);
  const ModulationTarget size = target(OwnerKind::Shape, ParameterType::ShapeSize);
  ClipModulationState s;
  s.next_routing_id = 3;
  s.set_routings({routing(5, hue), routing(7, size), routing(9, hue)});
  EXPECT_EQ(ids(s.routings), (std::vector<std::uint64_t>{7, 9}));
  EXPECT_EQ(s.next_routing_id, 3u);

  // Routing 7 moves onto the slot of routing 9, which stands after it.
  RoutingUpdate update;
  update.routing_id = 7;
  update.owner = ParameterOwner::of(OwnerKind::Color);
  update.param = ParameterType::ColorHue;
  update.amount = 0.25f;
  update.invert = true;
  update.curve = RemapCurve{};
  EXPECT_TRUE(s.edit_routings(update));
  ASSERT_EQ(ids(s.routings), (std::vector<std::uint64_t>{7}));
  EXPECT_EQ(s.routings[0].target, hue);
  EXPECT_EQ(s.routings[0].amount, 0.25f);
  EXPECT_TRUE(s.routings[0].invert);
  EXPECT_EQ(s.routings[0].curve, RemapCurve{});

  // Keep and remove a curve, move to a layer and back to every layer.
  RoutingUpdate keep;
  keep.routing_id = 7;
  keep.layer = LayerScope::specific(4);
  EXPECT_TRUE(s.edit_routings(keep));
  EXPECT_EQ(s.routings[0].curve, RemapCurve{});
  EXPECT_EQ(s.routings[0].layer_id, 4u);
  RoutingUpdate remove;
  remove.routing_id = 7;
  remove.curve = RoutingUpdate::RemoveCurve{};
  remove.layer = LayerScope::all();
  EXPECT_TRUE(s.edit_routings(remove));
  EXPECT_EQ(s.routings[0].curve, std::nullopt);
  EXPECT_EQ(s.routings[0].layer_id, std::nullopt);

  RoutingUpdate missing;
  missing.routing_id = 99;
  EXPECT_FALSE(s.edit_routings(missing));
  EXPECT_EQ(ids(s.routings), (std::vector<std::uint64_t>{7}));
}

}  // namespace clip_routings_test
