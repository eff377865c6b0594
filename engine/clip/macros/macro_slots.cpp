// Macro slots: the layer scope and slot key of a driven parameter, finding
// it among the six links, assigning, clearing and switching its scope.
#include <algorithm>

#include "engine/clip/macros/macros.hpp"

namespace quorvexia::engine::clip {

namespace {

// Same form; for a parameter the same owner (modulator id included) and
// type; for a node input the same node and key.
bool same_target(const MacroTarget& a, const MacroTarget& b) { return a == b; }

bool covers(const MacroParam& existing, const MacroParam& added) {
  const auto* a = std::get_if<MacroTarget::Param>(&added.target.target);
  const auto* e = std::get_if<MacroTarget::Param>(&existing.target.target);
  if (a && a->owner.is_modulator()) return e && *e == *a;
  if (a) return e && *e == *a && (existing.all_layers || existing.layer_id == added.layer_id);
  return existing.target == added.target && existing.layer_id == added.layer_id;
}

void remove_key(std::vector<MacroParam>& params, const MacroSlot& key) {
  std::erase_if(params, [&key](const MacroParam& p) { return p.slot_key() == key; });
}

}  // namespace

const MacroOwner* MacroTarget::modulator_owner() const {
  const auto* param = std::get_if<Param>(&target);
  return param && param->owner.is_modulator() ? &param->owner : nullptr;
}

std::optional<MacroTarget> MacroTarget::from_param_owner(
    const ParameterOwner& owner, ParameterType param,
    std::span<const std::pair<std::uint64_t, ModulatorType>> modulators) {
  const auto of = [param](MacroOwnerKind k) { return MacroTarget::param(MacroOwner::of(k), param); };
  switch (owner.kind) {
    case OwnerKind::XOscillator:
    case OwnerKind::XPhasor:
      return of(MacroOwnerKind::XOscillator);
    case OwnerKind::YOscillator:
    case OwnerKind::YPhasor:
      return of(MacroOwnerKind::YOscillator);
    case OwnerKind::ZOscillator:
    case OwnerKind::ZPhasor:
      return of(MacroOwnerKind::ZOscillator);
    case OwnerKind::DotterPhasor:
    case OwnerKind::Dotter:
      return of(MacroOwnerKind::Dotter);
    case OwnerKind::ShapePhasor:
    case OwnerKind::Shape:
      return of(MacroOwnerKind::Shape);
    case OwnerKind::Color:
      return of(MacroOwnerKind::Color);
    case OwnerKind::Transform:
      return of(MacroOwnerKind::Transform);
    case OwnerKind::Duplicator:
      return of(MacroOwnerKind::Duplicator);
    case OwnerKind::Camera:
      return of(MacroOwnerKind::Camera);
    case OwnerKind::File:
      return of(MacroOwnerKind::File);
    case OwnerKind::Text:
      return of(MacroOwnerKind::Text);
    case OwnerKind::Mask:
      return of(MacroOwnerKind::Mask);
    case OwnerKind::Draw:
      return of(MacroOwnerKind::Draw);
    case OwnerKind::DotColor:
      return std::nullopt;
    case OwnerKind::Modulator: {
      // Position 0 designates no modulator, as everywhere else.
      if (owner.modulator_position == 0) return std::nullopt;
      std::uint64_t seen = 0;
      for (const auto& [id, kind] : modulators)
        if (kind == owner.modulator_type && ++seen == owner.modulator_position)
          return MacroTarget::param(MacroOwner::modulator(id), param);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool MacroParam::is_layer_scoped() const {
  if (target.is_node_input()) return true;
  if (target.modulator_owner()) return false;
  return !all_layers;
}

MacroSlot MacroParam::slot_key() const {
  return MacroSlot{target, is_layer_scoped() ? std::optional(layer_id) : std::nullopt};
}

std::optional<MacroPosition> Macros::find_slot(const MacroTarget& target,
                                               std::optional<std::uint64_t> layer_id) const {
  for (std::size_t link = 0; link < links.size(); ++link) {
    const auto& params = links[link].params;
    for (std::size_t i = 0; i < params.size(); ++i) {
      const MacroParam& p = params[i];
      const bool scoped = p.is_layer_scoped();
      if (scoped != layer_id.has_value() || (scoped && p.layer_id != *layer_id)) continue;
      if (same_target(p.target, target)) return MacroPosition{link, i};
    }
  }
  return std::nullopt;
}

std::optional<MacroPosition> Macros::resolve(const MacroTarget& target, std::uint64_t layer_id) const {
  if (auto found = find_slot(target, layer_id)) return found;
  return find_slot(target, std::nullopt);
}

std::optional<std::size_t> Macros::find_link_for_param(const MacroTarget& target,
                                                       std::uint64_t layer_id) const {
  if (auto found = resolve(target, layer_id)) return found->link;
  return std::nullopt;
}

std::optional<std::size_t> Macros::slot_position(std::size_t link, const MacroSlot& slot) const {
  if (link >= links.size()) return std::nullopt;
  const auto& params = links[link].params;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].slot_key() == slot) return i;
  return std::nullopt;
}

bool Macros::clear_slot(std::size_t link, const MacroSlot& slot) {
  const auto i = slot_position(link, slot);
  if (!i) return false;
  auto& params = links[link].params;
  params.erase(params.begin() + static_cast<std::ptrdiff_t>(*i));
  return true;
}

bool Macros::assign_param_with_range(std::size_t link, MacroTarget target, std::uint64_t layer_id,
                                     std::array<float, 2> range) {
  if (link >= links.size()) return false;
  MacroParam added;
  added.target = std::move(target);
  added.range = range;
  added.layer_id = layer_id;
  const bool covered =
      std::ranges::any_of(links[link].params, [&added](const MacroParam& p) { return covers(p, added); });
  const MacroSlot key = added.slot_key();
  for (std::size_t k = 0; k < links.size(); ++k)
    if (!(covered && k == link)) remove_key(links[k].params, key);
  if (covered) return false;
  links[link].params.push_back(std::move(added));
  return true;
}

void Macros::set_all_layers(std::size_t link, std::size_t index, bool all_layers) {
  if (link >= links.size() || index >= links[link].params.size()) return;
  auto& own = links[link].params;
  MacroParam param = std::move(own[index]);
  own.erase(own.begin() + static_cast<std::ptrdiff_t>(index));
  param.all_layers = all_layers;
  const MacroSlot key = param.slot_key();
  for (auto& l : links) remove_key(l.params, key);
  // A global key also replaces this link's one-layer params of the target.
  if (!key.layer_id) std::erase_if(own, [&param](const MacroParam& p) { return p.target == param.target; });
  own.insert(own.begin() + static_cast<std::ptrdiff_t>(std::min(index, own.size())), std::move(param));
}

}  // namespace quorvexia::engine::clip
