// Keeping macros in step with their clip: removing the params of a layer or
// modulator that went away, the params a layer takes into a new clip, and
// another clip's params merged in with new layer and modulator ids.
#include <algorithm>

#include "engine/clip/macros/macros.hpp"

namespace quorvexia::engine::clip {

void Macros::remove_layer_params(std::uint64_t layer_id) {
  for (auto& link : links)
    std::erase_if(link.params,
                  [layer_id](const MacroParam& p) { return p.is_layer_scoped() && p.layer_id == layer_id; });
}

void Macros::remove_modulator_params(std::uint64_t modulator_id) {
  for (auto& link : links)
    std::erase_if(link.params, [modulator_id](const MacroParam& p) {
      const MacroOwner* owner = p.target.modulator_owner();
      return owner && owner->modulator_id == modulator_id;
    });
}

Macros Macros::for_extracted_layer(std::uint64_t layer_id) const {
  Macros copy = *this;
  for (auto& link : copy.links)
    std::erase_if(link.params,
                  [layer_id](const MacroParam& p) { return p.is_layer_scoped() && p.layer_id != layer_id; });
  return copy;
}

void Macros::merge_from(const Macros& other,
                        const std::vector<std::pair<std::uint64_t, std::uint64_t>>& layer_map,
                        const std::map<std::uint64_t, std::uint64_t>& modulator_map) {
  for (std::size_t k = 0; k < links.size(); ++k) {
    const MacroLink& source = other.links[k];
    if (source.params.empty()) continue;
    MacroLink& dest = links[k];
    const bool was_empty = dest.params.empty();
    bool marked = false;
    for (const MacroParam& p : source.params) {
      MacroTarget mapped = p.target;
      const MacroOwner* owner = p.target.modulator_owner();
      if (owner) {
        const auto it = modulator_map.find(owner->modulator_id);
        if (it == modulator_map.end()) continue;
        std::get<MacroTarget::Param>(mapped.target).owner.modulator_id = it->second;
      }
      const auto append = [&](std::uint64_t layer_id, bool all_layers) {
        dest.params.push_back(MacroParam{mapped, p.range, p.inverted, layer_id, all_layers});
        marked = true;
      };
      if (p.all_layers && owner) {
        append(0, true);
      } else if (p.all_layers) {
        // Every brought-over layer gets its own param, except a layer on
        // which the source had its own assignment of the target.
        marked = true;
        for (const auto& [from, to] : layer_map)
          if (!other.find_slot(p.target, from)) append(to, false);
      } else {
        const auto pair =
            std::ranges::find(layer_map, p.layer_id, &std::pair<std::uint64_t, std::uint64_t>::first);
        if (pair != layer_map.end()) append(pair->second, false);
      }
    }
    if (was_empty && marked) dest.value = source.value;
  }
}

}  // namespace quorvexia::engine::clip
