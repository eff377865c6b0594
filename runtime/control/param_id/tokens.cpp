// Parameter tokens and component names as parameter ids write them.

#include <array>
#include <string>

#include "runtime/control/param_id/param_id.hpp"

namespace quorvexia::runtime {

namespace {

using engine::clip::kParameterTypeCount;

// Snake case of the type's name: a boundary before each capital that follows
// a lower-case letter or a digit. "Shape3DDepth" reads better as
// "shape_3d_depth" than the rule's "shape3_ddepth".
std::string snake_case(std::string_view name) {
  if (name == "Shape3DDepth") return "shape_3d_depth";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool upper = c >= 'A' && c <= 'Z';
    if (upper && i > 0) {
      const char p = name[i - 1];
      if ((p >= 'a' && p <= 'z') || (p >= '0' && p <= '9')) out += '_';
    }
    out += upper ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

struct Tokens {
  std::array<std::string, kParameterTypeCount> text;
  std::array<ParameterType, kParameterTypeCount> types;
  Tokens() {
    for (std::size_t i = 0; i < kParameterTypeCount; ++i) {
      types[i] = static_cast<ParameterType>(i);
      text[i] = snake_case(engine::clip::kParameterTypeNames[i]);
    }
  }
};

const Tokens& tokens() {
  static const Tokens t;
  return t;
}

constexpr std::array<std::string_view, engine::clip::kComponentOwnerCount> kComponentNames = {
    "x_oscillator", "y_oscillator", "z_oscillator", "color", "dot_color", "transform", "dotter",
    "duplicator",   "camera",       "shape",        "text",  "file",      "mask",      "draw",
};

constexpr std::array<std::string_view, 3> kChoiceNames = {"waveform", "kind", "playback_mode"};

}  // namespace

std::string_view parameter_token(ParameterType t) {
  return tokens().text[engine::clip::index_of(t) % kParameterTypeCount];
}

std::span<const ParameterType> all_parameter_types() { return tokens().types; }

std::optional<ParameterType> parameter_from_token(std::string_view token) {
  const auto& t = tokens();
  for (std::size_t i = 0; i < kParameterTypeCount; ++i) {
    if (t.text[i] == token) return t.types[i];
  }
  return std::nullopt;
}

std::string_view component_name(ComponentOwner c) {
  return kComponentNames[static_cast<std::size_t>(c) % kComponentNames.size()];
}

std::string_view choice_name(ChoiceParam c) { return kChoiceNames[static_cast<std::size_t>(c) % 3]; }

std::optional<PhasorTarget> phasor_target(ComponentOwner c) {
  switch (c) {
    case ComponentOwner::XOscillator:
    case ComponentOwner::YOscillator:
    case ComponentOwner::ZOscillator:
    case ComponentOwner::Dotter:
    case ComponentOwner::Shape:
      return static_cast<PhasorTarget>(c);
    default:
      return std::nullopt;
  }
}

}  // namespace quorvexia::runtime
