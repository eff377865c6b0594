#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

// Easing kind of keyframes and routings.
enum class CurveType : std::uint8_t {
  Linear = 0,
  SineIn = 1,
  SineOut = 2,
  SineInOut = 3,
  Hold = 4,
  ExponentialIn = 5,
  ExponentialOut = 6,
  BounceIn = 7,
  BounceOut = 8,
};

inline constexpr std::array<std::string_view, 9> kCurveTypeNames = {
    "Linear",        "SineIn",         "SineOut",  "SineInOut", "Hold",
    "ExponentialIn", "ExponentialOut", "BounceIn", "BounceOut",
};

constexpr std::string_view curve_type_name(CurveType kind) {
  return kCurveTypeNames[static_cast<std::size_t>(kind)];
}

// Labels where a curve type is picked from a list ("Sine In-Out", "Exp Out").
inline constexpr std::array<std::string_view, 9> kCurveTypeLabels = {
    "Linear", "Sine In", "Sine Out", "Sine In-Out", "Hold", "Exp In", "Exp Out", "Bounce In", "Bounce Out",
};

constexpr std::string_view curve_type_label(CurveType kind) {
  return kCurveTypeLabels[static_cast<std::size_t>(kind)];
}

constexpr std::optional<CurveType> curve_type_from_name(std::string_view name) {
  for (std::size_t k = 0; k < kCurveTypeNames.size(); ++k) {
    if (kCurveTypeNames[k] == name) return static_cast<CurveType>(k);
  }
  return std::nullopt;
}

// JSON: the name as a string; also {"Name": null}. Any other name fails
// with the unknown-variant message listing the nine names.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, CurveType& out);
void write_json(json::Writer& w, CurveType kind);

}  // namespace quorvexia::engine
