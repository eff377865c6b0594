#pragma once

// The option names of the three choice-valued layer-source settings: an
// oscillator's waveform, a shape source's kind and a file source's playback
// mode. A choice is described and written by its position in these lists.
// The shape kinds are listed with Line after the solids, so positions and
// stored numbers differ for Line and the five solids.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/clip/shape_settings.hpp"
#include "runtime/control/param_id/param_id.hpp"

namespace quorvexia::runtime::choices {

using ChoiceKind = ChoiceParam;

std::span<const std::string_view> options(ChoiceKind kind);

// A shape kind's position in the kind options, and the kind at a position
// (none past the 17 options).
std::size_t shape_kind_option(engine::clip::ShapeKind kind);
std::optional<engine::clip::ShapeKind> shape_kind_at_option(std::uint64_t position);

}  // namespace quorvexia::runtime::choices
