// Control values read and written through the effect's graph.
#include "engine/fx/controls.hpp"

#include <cmath>

namespace quorvexia::engine::fx {

namespace {

// The control under `key` when it is of kind K.
template <class K>
const EffectControl* control_of(const EffectInstance& effect, std::string_view key) {
  const EffectControl* c = effect.control(key);
  return c && c->kind.get_if<K>() ? c : nullptr;
}

}  // namespace

std::optional<float> control_value(const EffectInstance& effect, std::string_view key) {
  if (key == kEnabledKey) return effect.enabled ? 1.0f : 0.0f;
  const EffectControl* c = effect.control(key);
  if (!c || !(c->kind.get_if<ControlKind::Scalar>() || c->kind.get_if<ControlKind::Switch>()))
    return std::nullopt;
  return effect.graph().input_default_keyed(c->node_stable_id, c->input_key);
}

bool set_control_value(EffectInstance& effect, std::string_view key, float value) {
  // A NaN or infinity from a controller or the API is refused outright
  // rather than read as "off" or pinned to a range end.
  if (!std::isfinite(value)) return false;
  if (key == kEnabledKey) {
    effect.enabled = value >= 0.5f;
    return true;
  }
  const EffectControl* c = effect.control(key);
  if (!c) return false;
  float stored = 0.0f;
  if (c->kind.get_if<ControlKind::Switch>()) {
    stored = value >= 0.5f ? 1.0f : 0.0f;
  } else if (const auto* scalar = c->kind.get_if<ControlKind::Scalar>()) {
    // fmin and fmax let a NaN bound yield to the other one.
    const float lo = std::fmin(scalar->min, scalar->max);
    const float hi = std::fmax(scalar->min, scalar->max);
    stored = value < lo ? lo : (value > hi ? hi : value);
  } else {
    return false;
  }
  return effect.set_input_default(c->node_stable_id, c->input_key, stored).has_value();
}

std::optional<Rgb> control_color(const EffectInstance& effect, std::string_view key) {
  const EffectControl* c = control_of<ControlKind::Color>(effect, key);
  if (!c) return std::nullopt;
  return effect.graph().color_input_default_keyed(c->node_stable_id, c->input_key);
}

bool set_control_color(EffectInstance& effect, std::string_view key, Rgb color) {
  const EffectControl* c = control_of<ControlKind::Color>(effect, key);
  if (!c || !effect.graph().color_input_default_keyed(c->node_stable_id, c->input_key)) return false;
  return effect.edit_graph()
      .set_color_input_default_keyed(c->node_stable_id, c->input_key, color)
      .has_value();
}

bool set_control_color_rgb8(EffectInstance& effect, std::string_view key, Rgb8 color) {
  if (const auto current = control_color(effect, key); current && color_to_rgb8(*current) == color)
    return false;
  return set_control_color(effect, key,
                           Rgb{static_cast<float>(color[0]) / 255.0f, static_cast<float>(color[1]) / 255.0f,
                               static_cast<float>(color[2]) / 255.0f});
}

std::optional<clip::SyncRate> control_sync_rate(const EffectInstance& effect, std::string_view key) {
  const EffectControl* c = control_of<ControlKind::SyncRate>(effect, key);
  if (!c) return std::nullopt;
  return effect.graph().phasor_sync_rate_by_stable_id(c->node_stable_id);
}

bool set_control_sync_rate(EffectInstance& effect, std::string_view key, clip::SyncRate rate) {
  const EffectControl* c = control_of<ControlKind::SyncRate>(effect, key);
  if (!c) return false;
  const auto index = effect.graph().index_for_stable_id(c->node_stable_id);
  if (!index || !effect.graph().nodes()[*index].kind.is<graph::kinds::Phasor>()) return false;
  effect.edit_graph().nodes_mut()[*index].kind.get_if<graph::kinds::Phasor>()->bpm_sync_rate = rate;
  return true;
}

Rgb8 color_to_rgb8(Rgb color) {
  Rgb8 out{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Written so that a NaN channel gives 0.
    const float c = !(color[i] > 0.0f) ? 0.0f : (color[i] > 1.0f ? 1.0f : color[i]);
    out[i] = static_cast<std::uint8_t>(std::round(c * 255.0f));
  }
  return out;
}

}  // namespace quorvexia::engine::fx
