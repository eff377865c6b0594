// Clip-to-clip transitions: cue transitions that continue from the visible
// mix when they reverse or are interrupted, and the timeline's transitions,
// which it sets every tick and which take precedence.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/output_group/lookup.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {

namespace {

// A float tick count rounded half away from zero, held in 32 bits: negative
// or not a number gives 0.
std::uint32_t round_ticks(float ticks) {
  const float rounded = std::round(ticks);
  if (!(rounded > 0.0f)) return 0;
  if (rounded >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

}  // namespace

void OutputGroupManager::remove_transitions(std::uint32_t group_id) {
  clip_transitions_.erase(group_id);
  timeline_transitions_.erase(group_id);
}

void OutputGroupManager::clear_group_transition(std::uint32_t group_id) { remove_transitions(group_id); }

std::optional<CueTransition> OutputGroupManager::cue_transition(std::uint32_t group_id) const {
  return lookup(clip_transitions_, group_id);
}

void OutputGroupManager::set_timeline_transition(std::uint32_t group_id,
                                                 std::optional<ActiveTransition> transition) {
  if (transition) {
    timeline_transitions_[group_id] = *transition;
  } else {
    timeline_transitions_.erase(group_id);
  }
}

bool OutputGroupManager::start_clip_transition(std::uint32_t group_id, std::uint64_t clip_id,
                                               std::uint64_t length, engine::BlendMode kind,
                                               FadeSource source) {
  auto current = lookup(assignments_, group_id);
  if (!current || !find(group_id) || length < 1 || clip_id == current->second) return false;
  std::uint64_t from = current->second;
  float resume = 0.0f;
  if (auto running = lookup(clip_transitions_, group_id)) {
    const float left = static_cast<float>(running->remaining) / static_cast<float>(running->total);
    if (running->from_clip == clip_id) {
      // Going back: continue from the mix that is showing.
      resume = left;
    } else if (1.0f - left < 0.5f) {
      // The clip being left still dominates the picture.
      from = running->from_clip;
    }
  }
  const std::uint32_t total = saturate_ticks(length);
  const std::uint32_t remaining =
      std::max<std::uint32_t>(1, round_ticks((1.0f - resume) * static_cast<float>(total)));
  assign_stamped(group_id, clip_id);
  clip_transitions_[group_id] = CueTransition{from, remaining, total, kind, source};
  changed_ = true;
  return true;
}

std::optional<ActiveTransition> OutputGroupManager::group_transition(std::uint32_t group_id) const {
  if (auto timeline = lookup(timeline_transitions_, group_id)) return timeline;
  auto cue = lookup(clip_transitions_, group_id);
  if (!cue) return std::nullopt;
  const float x =
      std::clamp(1.0f - static_cast<float>(cue->remaining) / static_cast<float>(cue->total), 0.0f, 1.0f);
  return ActiveTransition{cue->from_clip, x * x * (3.0f - 2.0f * x), cue->kind};
}

}  // namespace quorvexia::runtime::output_group
