// What every node kind's parameter record shares: the declaration it points
// to, the colour triple and node widths several records hold, and the two
// forms of record that many kinds take (no parameters; a resolution only).
#pragma once

#include <array>
#include <string_view>

#include "engine/clip/shape_settings.hpp"

namespace quorvexia::engine::graph {

struct KindInfo;

// An RGB colour of three floats, red, green, blue.
using ColorTriple = std::array<float, 3>;
inline constexpr ColorTriple kWhite = {1.0f, 1.0f, 1.0f};

// Width of curve-like nodes in the graph editor.
inline constexpr float kDefaultNodeWidth = 240.0f;
inline constexpr float kDefaultDrawNodeWidth = 280.0f;

}  // namespace quorvexia::engine::graph

// A kind without parameters.
#define QV_UNIT_KIND(Name)                                        \
  struct Name {                                                   \
    static constexpr std::string_view kName = #Name;              \
    static const KindInfo kInfo;                                  \
    friend constexpr bool operator==(Name, Name) { return true; } \
  }

// A kind whose only parameter is its point resolution.
#define QV_RESOLUTION_KIND(Name)                                        \
  struct Name {                                                         \
    static constexpr std::string_view kName = #Name;                    \
    static const KindInfo kInfo;                                        \
    clip::ResolutionSetting resolution = clip::ResolutionSetting::High; \
    friend bool operator==(const Name&, const Name&) = default;         \
  }
