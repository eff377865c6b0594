// How one frame gives way to another: the Frame Switch node and clip
// transitions both blend by these modes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/json/fwd.hpp"

namespace quorvexia::engine {

enum class BlendMode : std::uint8_t { Cut = 0, Fade = 1, Wipe = 2, Morph = 3 };
inline constexpr std::array<std::string_view, 4> kBlendModeNames = {"Cut", "Fade", "Wipe", "Morph"};

constexpr std::string_view name(BlendMode v) { return kBlendModeNames[static_cast<std::uint8_t>(v) & 3u]; }

// Written as the name; read from the name as a string or as {"Name": null}.
json::Status read_json(json::Reader& r, json::Node v, BlendMode& out);
void write_json(json::Writer& w, BlendMode v);

}  // namespace quorvexia::engine
