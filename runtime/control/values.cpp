// Clip parameters as 0..1 control values and macro overrides.

#include "runtime/control/values.hpp"

#include <limits>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/clip/param_table.hpp"
#include "engine/util/range.hpp"

namespace quorvexia::runtime {

std::optional<LayerWriteAddress> control_write_address(std::uint64_t layer_id,
                                                       const engine::clip::ModulationTarget& target) {
  using engine::clip::LayerScope;
  using engine::clip::WriteTarget;
  const auto& owner = target.owner;
  if (owner.is_modulator()) {
    if (owner.modulator_position > std::numeric_limits<std::uint8_t>::max()) return std::nullopt;
    const auto ref = engine::clip::ModulatorRef::by_position(
        owner.modulator_type, static_cast<std::uint8_t>(owner.modulator_position));
    return LayerWriteAddress{LayerScope::all(), WriteTarget::modulator(ref, target.param)};
  }
  return LayerWriteAddress{
      LayerScope::specific(layer_id),
      WriteTarget::component(engine::clip::param_table::component_of(owner.kind), target.param)};
}

bool apply_to_clip_layer(engine::clip::Clip& clip, std::uint64_t layer_id,
                         const engine::clip::ModulationTarget& target, float value) {
  auto address = control_write_address(layer_id, target);
  if (!address) return false;
  const auto meta = engine::clip::metadata(target.param);
  const float raw = value * (meta.max - meta.min) + meta.min;
  if (!engine::clip::write_param(clip, address->scope, address->target, raw)) return false;
  clip.sync_single_param_links();
  return true;
}

std::optional<float> get_clip_layer_value(const engine::clip::Clip& clip, std::uint64_t layer_id,
                                          const engine::clip::ModulationTarget& target) {
  auto address = control_write_address(layer_id, target);
  if (!address) return std::nullopt;
  auto raw = engine::clip::read_param(clip, address->scope, address->target);
  if (!raw) return std::nullopt;
  return engine::clip::metadata(target.param).normalize(*raw);
}

float inverse_range(std::array<float, 2> range, float x) {
  return engine::range::inverse_lerp(range[0], range[1], x);
}

std::vector<ParameterOverride> resolve_macro_to_overrides(const engine::clip::Clip& clip, std::size_t link,
                                                          float value) {
  std::vector<ParameterOverride> out;
  if (link >= clip.macros.links.size()) return out;
  for (const auto& param : clip.macros.links[link].params) {
    float lo = param.range[0];
    float hi = param.range[1];
    if (param.inverted) std::swap(lo, hi);
    const float mapped = lo + (hi - lo) * value;
    for (const auto& scope : clip.macro_param_scopes(param)) {
      out.push_back(ParameterOverride{
          param.target, scope ? engine::clip::LayerScope::specific(*scope) : engine::clip::LayerScope::all(),
          mapped});
    }
  }
  return out;
}

}  // namespace quorvexia::runtime
