// Unit enumerations and the small parameter record that node kinds hold:
// counter trigger, out-of-range policy, chase direction and the
// random-sequence settings. The blend mode lives with the frames
// (engine/frame/blend_mode.hpp): clip transitions use it too.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include "engine/frame/blend_mode.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::graph {

// The Frame Switch node's mode.
using engine::BlendMode;
using engine::kBlendModeNames;

// What advances a counter.
enum class CountOn : std::uint8_t { Beat = 0, Trigger = 1 };
inline constexpr std::array<std::string_view, 2> kCountOnNames = {"Beat", "Trigger"};

// How a value outside a range is handled (Map Range, Counter).
enum class MapRangeLimit : std::uint8_t { Off = 0, Clamp = 1, Loop = 2, Zigzag = 3 };
inline constexpr std::array<std::string_view, 4> kMapRangeLimitNames = {"Off", "Clamp", "Loop", "Zigzag"};

// Direction in which a laser chase walks across the lasers.
enum class ChaseDirection : std::uint8_t { Forward = 0, Reverse = 1, Bounce = 2, Random = 3 };
inline constexpr std::array<std::string_view, 4> kChaseDirectionNames = {"Forward", "Reverse", "Bounce",
                                                                         "Random"};

constexpr std::string_view name(CountOn v) { return kCountOnNames[static_cast<std::uint8_t>(v) & 1u]; }
constexpr std::string_view name(MapRangeLimit v) {
  return kMapRangeLimitNames[static_cast<std::uint8_t>(v) & 3u];
}
constexpr std::string_view name(ChaseDirection v) {
  return kChaseDirectionNames[static_cast<std::uint8_t>(v) & 3u];
}

// Settings of a Random node. A new node rolls 8 steps shared by all lasers;
// a stored record that leaves out "sync_across_lasers" reads it as false.
struct RandomParams {
  std::uint8_t steps = 8;          // length of the repeating sequence
  bool sync_across_lasers = true;  // every laser gets the same sequence

  // 1 when `steps` is 0, else `steps` limited to 64.
  constexpr std::uint32_t effective_steps() const {
    if (steps == 0) return 1;
    return steps > 64 ? 64u : steps;
  }

  friend bool operator==(const RandomParams&, const RandomParams&) = default;
};

// JSON forms. The enumerations are written as their names and read from the
// name as a string or as {"Name": null}. RandomParams is written as an object
// {"steps", "sync_across_lasers"} and read from an object or a two-element
// array; "steps" is required there and a missing "sync_across_lasers" is false.
json::Status read_json(json::Reader& r, json::Node v, CountOn& out);
json::Status read_json(json::Reader& r, json::Node v, MapRangeLimit& out);
json::Status read_json(json::Reader& r, json::Node v, ChaseDirection& out);
json::Status read_json(json::Reader& r, json::Node v, RandomParams& out);
void write_json(json::Writer& w, CountOn v);
void write_json(json::Writer& w, MapRangeLimit v);
void write_json(json::Writer& w, ChaseDirection v);
void write_json(json::Writer& w, const RandomParams& v);

}  // namespace quorvexia::engine::graph
