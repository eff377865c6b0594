// Clip identity counters: raised on every install, never lowered.
#include "runtime/pipeline/clips/identity.hpp"

#include <algorithm>
#include <limits>

#include "engine/clip/model/clip.hpp"

namespace quorvexia::runtime {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t past(std::uint64_t id) { return id == kMax ? kMax : id + 1; }

}  // namespace

void observe_clip(ClipIdentities& identities, const engine::clip::Clip& clip) {
  const auto& m = clip.modulation;
  std::uint64_t modulator = m.next_modulator_id;
  for (const auto& mod : m.modulators) modulator = std::max(modulator, past(mod.id));
  std::uint64_t routing = std::max<std::uint64_t>(m.next_routing_id, 1);
  for (const auto& r : m.routings) routing = std::max(routing, past(r.id));
  IdentityCounters& entry = identities[clip.id];
  entry.modulator = std::max(entry.modulator, modulator);
  entry.routing = std::max(entry.routing, routing);
}

std::expected<void, engine::clip::ModulationIdentityError> prepare_clip(ClipIdentities& identities,
                                                                        engine::clip::Clip& clip) {
  const IdentityCounters stored = identities[clip.id];
  auto& m = clip.modulation;
  const auto saved_modulator = m.next_modulator_id;
  const auto saved_routing = m.next_routing_id;
  m.next_modulator_id = std::max(m.next_modulator_id, stored.modulator);
  m.next_routing_id = std::max(m.next_routing_id, stored.routing);
  if (auto ok = clip.try_ensure_stable_ids(); !ok) {
    m.next_modulator_id = saved_modulator;
    m.next_routing_id = saved_routing;
    return ok;
  }
  observe_clip(identities, clip);
  const IdentityCounters& entry = identities[clip.id];
  m.next_modulator_id = entry.modulator;
  m.next_routing_id = entry.routing;
  return {};
}

std::vector<std::uint64_t> prepare_clips(ClipIdentities& identities, std::vector<engine::clip::Clip>& clips) {
  std::vector<std::uint64_t> rejected;
  std::erase_if(clips, [&](engine::clip::Clip& clip) {
    if (prepare_clip(identities, clip)) return false;
    rejected.push_back(clip.id);
    return true;
  });
  return rejected;
}

}  // namespace quorvexia::runtime
