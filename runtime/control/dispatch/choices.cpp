// Option lists of the choice-valued settings and the shape kind's positions.

#include "runtime/control/dispatch/choices.hpp"

#include <array>

#include "engine/clip/clip_enums.hpp"

namespace quorvexia::runtime::choices {

namespace {

using engine::clip::ShapeKind;

// Stored shape kinds by option position.
constexpr std::array<ShapeKind, 17> kShapeKindOrder = {
    ShapeKind::Circle,       ShapeKind::Square,         ShapeKind::Polygon,  ShapeKind::Star,
    ShapeKind::Wave,         ShapeKind::Rose,           ShapeKind::Spiral,   ShapeKind::Spirograph,
    ShapeKind::Rosette,      ShapeKind::WaveformTunnel, ShapeKind::Cube,     ShapeKind::Pyramid,
    ShapeKind::Octahedron,   ShapeKind::Sphere,         ShapeKind::Cylinder, ShapeKind::Line,
    ShapeKind::SpectrumBars,
};

constexpr std::array<std::string_view, 17> shape_kind_names() {
  std::array<std::string_view, 17> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = engine::clip::name(kShapeKindOrder[i]);
  return names;
}
constexpr auto kShapeKindOptions = shape_kind_names();

}  // namespace

std::span<const std::string_view> options(ChoiceKind kind) {
  switch (kind) {
    case ChoiceKind::Waveform:
      return engine::clip::kWaveformTypeNames;
    case ChoiceKind::Kind:
      return kShapeKindOptions;
    case ChoiceKind::PlaybackMode:
      return engine::clip::kIldaPlaybackModeNames;
  }
  return {};
}

std::size_t shape_kind_option(ShapeKind kind) {
  for (std::size_t i = 0; i < kShapeKindOrder.size(); ++i) {
    if (kShapeKindOrder[i] == kind) return i;
  }
  return 0;
}

std::optional<ShapeKind> shape_kind_at_option(std::uint64_t position) {
  if (position >= kShapeKindOrder.size()) return std::nullopt;
  return kShapeKindOrder[position];
}

}  // namespace quorvexia::runtime::choices
