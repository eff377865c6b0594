// Modulator and routing ids: handing them out, finding modulators by kind
// and position, adding and removing modulators and routings, and repairing
// a routing id set.
#include "engine/clip/modulation/identity.hpp"

#include <algorithm>
#include <limits>
#include <ostream>
#include <unordered_set>

#include "engine/clip/modulation/modulation_state.hpp"

namespace quorvexia::engine::clip {

namespace {

constexpr std::uint64_t kNoId = std::numeric_limits<std::uint64_t>::max();

// The next id of a list: past every id in it, at least `counter` and at
// least `first`; Exhausted when some id already is u64::MAX or the result
// would be.
template <class List>
std::expected<std::uint64_t, ModulationIdentityError> next_free_id(const List& list, std::uint64_t counter,
                                                                   std::uint64_t first) {
  std::uint64_t candidate = first;
  for (const auto& item : list) {
    if (item.id == kNoId) return std::unexpected(ModulationIdentityError::Exhausted{});
    candidate = std::max(candidate, item.id + 1);
  }
  candidate = std::max(candidate, counter);
  if (candidate == kNoId) return std::unexpected(ModulationIdentityError::Exhausted{});
  return candidate;
}

}  // namespace

// ---- the error ------------------------------------------------------------------

std::string ModulationIdentityError::message() const {
  if (const auto* d = get_if<DuplicateModulatorId>())
    return "two modulators share the id " + std::to_string(d->id);
  return "no modulator or routing id is left to hand out";
}

std::string ModulationIdentityError::debug_string() const {
  if (const auto* d = get_if<DuplicateModulatorId>())
    return "DuplicateModulatorId(" + std::to_string(d->id) + ")";
  return "Exhausted";
}

std::ostream& operator<<(std::ostream& os, const ModulationIdentityError& e) {
  return os << e.debug_string();
}

// ---- modulators -----------------------------------------------------------------

const Modulator* ClipModulationState::find_modulator(ModulatorType kind, std::uint64_t position) const {
  // Positions count from 1: position 0 designates no modulator.
  if (position == 0) return nullptr;
  std::uint64_t seen = 0;
  for (const Modulator& m : modulators)
    if (m.mode == kind && ++seen == position) return &m;
  return nullptr;
}

Modulator* ClipModulationState::find_modulator(ModulatorType kind, std::uint64_t position) {
  return const_cast<Modulator*>(std::as_const(*this).find_modulator(kind, position));
}

std::optional<std::uint64_t> ClipModulationState::modulator_position(std::uint64_t id) const {
  const auto it = std::ranges::find(modulators, id, &Modulator::id);
  if (it == modulators.end()) return std::nullopt;
  const auto same_kind = [kind = it->mode](const Modulator& m) { return m.mode == kind; };
  return static_cast<std::uint64_t>(std::count_if(modulators.begin(), it + 1, same_kind));
}

std::expected<std::uint64_t, ModulationIdentityError> ClipModulationState::try_allocate_modulator_id() {
  auto id = next_free_id(modulators, next_modulator_id, 0);
  if (id) next_modulator_id = *id + 1;
  return id;
}

std::expected<Modulator*, ModulationIdentityError> ClipModulationState::try_add_modulator(
    ModulatorType kind) {
  auto id = try_allocate_modulator_id();
  if (!id) return std::unexpected(id.error());
  modulators.push_back(Modulator::of_kind(kind, *id));
  return &modulators.back();
}

bool ClipModulationState::remove_modulator(std::uint64_t id) {
  const auto it = std::ranges::find(modulators, id, &Modulator::id);
  if (it == modulators.end()) return false;
  modulators.erase(it);
  std::erase_if(routings, [id](const ModulationRouting& r) { return r.source_id == id; });
  return true;
}

// ---- routing ids ----------------------------------------------------------------

std::expected<ModulationRouting*, ModulationIdentityError> ClipModulationState::try_add_routing(
    std::uint64_t source_id, const ModulationTarget& target, std::optional<std::uint64_t> layer_id,
    float amount) {
  // Routing ids start at 1: 0 means "no id yet".
  auto id = next_free_id(routings, next_routing_id, 1);
  if (!id) return std::unexpected(id.error());
  next_routing_id = *id + 1;
  routings.push_back(ModulationRouting{*id, source_id, target, layer_id, amount, false, std::nullopt});
  // The new routing is the last of its slot, so it is the one that stays.
  keep_last_per_slot(routings);
  return &routings.back();
}

std::expected<void, ModulationIdentityError> ClipModulationState::try_ensure_routing_ids() {
  std::uint64_t highest = 0;
  std::size_t at_max = 0;
  bool unnumbered = false;
  for (const ModulationRouting& r : routings) {
    if (r.id == kNoId)
      ++at_max;
    else if (r.id == 0)
      unnumbered = true;
    else
      highest = std::max(highest, r.id);
  }
  std::uint64_t counter = 0;
  if (at_max > 0) {
    if (unnumbered || at_max > 1) return std::unexpected(ModulationIdentityError::Exhausted{});
    counter = kNoId;
  } else {
    counter = std::max({next_routing_id, highest + 1, std::uint64_t{1}});
  }
  // The new ids are decided first and applied only when all could be given.
  std::vector<std::uint64_t> ids;
  ids.reserve(routings.size());
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(routings.size());
  for (const ModulationRouting& r : routings) {
    if (r.id != 0 && seen.insert(r.id).second) {
      ids.push_back(r.id);
      continue;
    }
    // Unnumbered, or repeating an earlier routing's id: the next free id.
    if (counter == kNoId) return std::unexpected(ModulationIdentityError::Exhausted{});
    while (seen.contains(counter))
      if (++counter == kNoId) return std::unexpected(ModulationIdentityError::Exhausted{});
    seen.insert(counter);
    ids.push_back(counter++);
  }
  for (std::size_t i = 0; i < routings.size(); ++i) routings[i].id = ids[i];
  next_routing_id = counter;
  return {};
}

}  // namespace quorvexia::engine::clip
