// Clip identity: the highest modulator and routing counters the show has
// seen per clip id, so that a clip installed again (by undo, a project
// reload, an extracted layer) never reuses a modulator or routing id.
// Entries are never removed, not even when the clip is deleted.
#pragma once

#include <cstdint>
#include <expected>
#include <unordered_map>
#include <vector>

namespace quorvexia::engine::clip {
struct Clip;
struct ModulationIdentityError;
}  // namespace quorvexia::engine::clip

namespace quorvexia::runtime {

struct IdentityCounters {
  std::uint64_t modulator = 0;
  std::uint64_t routing = 0;
};

using ClipIdentities = std::unordered_map<std::uint64_t, IdentityCounters>;

// Raises the clip's entry to the clip's counters (and past every id it holds).
void observe_clip(ClipIdentities& identities, const engine::clip::Clip& clip);
// Makes a clip safe to install: its counters raised to the stored ones, its
// ids checked and completed, the result recorded and copied back. Fails
// (the entry unchanged) when two modulators share an id.
std::expected<void, engine::clip::ModulationIdentityError> prepare_clip(ClipIdentities& identities,
                                                                        engine::clip::Clip& clip);
// Prepares every clip of a deck about to be installed and leaves out the
// ones it rejects, keeping the order; returns the ids left out.
std::vector<std::uint64_t> prepare_clips(ClipIdentities& identities, std::vector<engine::clip::Clip>& clips);

}  // namespace quorvexia::runtime
