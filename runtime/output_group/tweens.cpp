// Opacity fades: changing a group's clip through a fade-out and a fade-in,
// advancing fades by one show tick, and cancelling them.
#include <algorithm>
#include <limits>

#include "runtime/output_group/lookup.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {

float OpacityTween::value() const {
  if (total == 0) return to;
  const float left = static_cast<float>(remaining) / static_cast<float>(total);
  return from + (to - from) * (1.0f - left);
}

std::uint32_t saturate_ticks(std::uint64_t ticks) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(ticks, std::numeric_limits<std::uint32_t>::max()));
}

std::optional<OpacityTween> OutputGroupManager::opacity_tween(std::uint32_t group_id) const {
  return lookup(opacity_tweens_, group_id);
}

std::optional<Assignment> OutputGroupManager::outgoing(std::uint32_t group_id) const {
  return lookup(outgoing_, group_id);
}

std::optional<PendingInstall> OutputGroupManager::pending_install(std::uint32_t group_id) const {
  return lookup(pending_installs_, group_id);
}

void OutputGroupManager::install_clip_with_fade_in(std::uint32_t group_id, std::uint64_t clip_id,
                                                   std::uint64_t fade_in, FadeSource source) {
  timeline_opacities_.erase(group_id);
  assign_stamped(group_id, clip_id);
  if (fade_in == 0) {
    opacity_tweens_.erase(group_id);
    return;
  }
  const OutputGroup* group = find(group_id);
  const std::uint32_t ticks = saturate_ticks(fade_in);
  opacity_tweens_[group_id] = OpacityTween{0.0f, group ? group->opacity : 1.0f, ticks, ticks, source};
}

void OutputGroupManager::start_fade_out(std::uint32_t group_id, float from, std::uint64_t fade_out,
                                        FadeSource source) {
  outgoing_[group_id] = assignments_.at(group_id);
  assignments_.erase(group_id);
  const std::uint32_t ticks = saturate_ticks(fade_out);
  opacity_tweens_[group_id] = OpacityTween{from, 0.0f, ticks, ticks, source};
}

bool OutputGroupManager::set_group_clip_with_fade_source(std::uint32_t group_id,
                                                         std::optional<std::uint64_t> clip_id,
                                                         std::uint64_t fade_in, std::uint64_t fade_out,
                                                         FadeSource source) {
  const OutputGroup* group = find(group_id);
  if (!group) return false;
  const float opacity = group->opacity;
  // A cue during a fade-out lets the fade finish and changes only what comes
  // after it.
  if (source == FadeSource::Cue && outgoing_.contains(group_id) && opacity_tweens_.contains(group_id)) {
    if (clip_id) {
      pending_installs_[group_id] = PendingInstall{*clip_id, fade_in, FadeSource::Cue};
    } else {
      pending_installs_.erase(group_id);
    }
    changed_ = true;
    return true;
  }
  pending_installs_.erase(group_id);
  if (auto current = lookup(assignments_, group_id)) {
    if (clip_id && *clip_id == current->second) return true;
    remove_transitions(group_id);
    if (clip_id && fade_out == 0) {
      outgoing_.erase(group_id);
      install_clip_with_fade_in(group_id, *clip_id, fade_in, source);
    } else if (clip_id) {
      start_fade_out(group_id, opacity, fade_out, source);
      pending_installs_[group_id] = PendingInstall{*clip_id, fade_in, source};
    } else {
      timeline_opacities_.erase(group_id);
      if (fade_out > 0) {
        start_fade_out(group_id, opacity, fade_out, source);
      } else {
        assignments_.erase(group_id);
        opacity_tweens_.erase(group_id);
        outgoing_.erase(group_id);
      }
    }
    changed_ = true;
    return true;
  }
  if (clip_id) {
    remove_transitions(group_id);
    outgoing_.erase(group_id);
    install_clip_with_fade_in(group_id, *clip_id, fade_in, source);
    changed_ = true;
  }
  return true;
}

void OutputGroupManager::tick_tweens_internal(std::optional<FadeSource> held) {
  auto advances = [&](FadeSource source) { return !held || *held != source; };
  // Steps a count down; true when it was at its last tick (or already done).
  auto step = [](std::uint32_t& remaining) {
    const bool finished = remaining <= 1;
    if (remaining > 0) --remaining;
    return finished;
  };
  for (auto it = clip_transitions_.begin(); it != clip_transitions_.end();) {
    if (advances(it->second.source) && step(it->second.remaining)) {
      it = clip_transitions_.erase(it);
    } else {
      ++it;
    }
  }

  std::vector<std::uint32_t> faded_out;
  std::vector<std::uint32_t> faded_in;
  for (auto& [group_id, tween] : opacity_tweens_) {
    if (!advances(tween.source) || !step(tween.remaining)) continue;
    (tween.to == 0.0f ? faded_out : faded_in).push_back(group_id);
  }
  for (std::uint32_t group_id : faded_out) {
    opacity_tweens_.erase(group_id);
    outgoing_.erase(group_id);
    auto next = lookup(pending_installs_, group_id);
    pending_installs_.erase(group_id);
    if (next) {
      install_clip_with_fade_in(group_id, next->clip_id, next->fade_in_ticks, next->source);
      changed_ = true;
    }
  }
  // A finished fade-in leaves the group's stored opacity in charge.
  for (std::uint32_t group_id : faded_in) opacity_tweens_.erase(group_id);
}

void OutputGroupManager::clear_tweens_by_source(FadeSource source) {
  const std::size_t tweens_before = opacity_tweens_.size();
  const std::size_t installs_before = pending_installs_.size();
  std::erase_if(clip_transitions_, [&](const auto& entry) { return entry.second.source == source; });
  // A group fading for this source is left without a clip.
  std::erase_if(opacity_tweens_, [&](const auto& entry) {
    if (entry.second.source != source) return false;
    outgoing_.erase(entry.first);
    assignments_.erase(entry.first);
    pending_installs_.erase(entry.first);
    return true;
  });
  std::erase_if(pending_installs_, [&](const auto& entry) { return entry.second.source == source; });
  if (opacity_tweens_.size() != tweens_before || pending_installs_.size() != installs_before) changed_ = true;
}

void OutputGroupManager::clear_all_tweens() {
  opacity_tweens_.clear();
  outgoing_.clear();
  pending_installs_.clear();
  clip_transitions_.clear();
  timeline_transitions_.clear();
}

}  // namespace quorvexia::runtime::output_group
