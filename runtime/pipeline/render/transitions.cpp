// Transitions per laser: cut, fade, wipe and morph with its fade-through
// fallback, one blend per group and pair of frames per tick.
#include "runtime/pipeline/render/transitions.hpp"

#include <algorithm>
#include <variant>

#include "engine/graph/ops/blend.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/render/clip_frames.hpp"

namespace quorvexia::runtime::tick_render {

namespace {

using engine::BlendMode;
using engine::FrameGraph;
using engine::FrameSegment;

const FrameGraph& empty_frame() {
  static const FrameGraph empty;
  return empty;
}

bool is_authored(const FrameSegment& s) { return std::holds_alternative<FrameSegment::Authored>(s.value); }

std::size_t track_for(RenderState& s, std::uint32_t group, std::uint32_t laser, std::uint64_t outgoing,
                      std::uint64_t incoming) {
  auto slot = std::find_if(s.morph_tracks.begin(), s.morph_tracks.end(),
                           [&](const MorphTrackSlot& t) { return t.group == group && t.laser == laser; });
  if (slot == s.morph_tracks.end()) {
    s.morph_tracks.push_back(MorphTrackSlot{group, laser, outgoing, incoming, {}});
    return s.morph_tracks.size() - 1;
  }
  // Another pair of clips starts over with fresh tracking.
  if (slot->outgoing != outgoing || slot->incoming != incoming) {
    slot->outgoing = outgoing;
    slot->incoming = incoming;
    slot->track = {};
  }
  return static_cast<std::size_t>(slot - s.morph_tracks.begin());
}

bool decide_fade_through(RenderState& s, std::uint32_t group, std::uint64_t outgoing, std::uint64_t incoming,
                         const FrameGraph& a, const FrameGraph& b) {
  if (const auto kept = s.transition_fallbacks.find(group); kept != s.transition_fallbacks.end() &&
                                                            kept->second.outgoing == outgoing &&
                                                            kept->second.incoming == incoming) {
    return kept->second.fade_through;
  }
  const bool through = morph_fades_through(a, b);
  if (!a.empty() && !b.empty())
    s.transition_fallbacks[group] = TransitionFallback{outgoing, incoming, through};
  return through;
}

}  // namespace

bool morph_fades_through(const FrameGraph& a, const FrameGraph& b) {
  if (std::any_of(a.begin(), a.end(), is_authored) || std::any_of(b.begin(), b.end(), is_authored))
    return true;
  const std::size_t shorter = std::min(a.size(), b.size());
  if (shorter == 0) return false;
  std::size_t same_kind = 0;
  for (std::size_t i = 0; i < shorter; ++i) {
    if (a[i].value.index() == b[i].value.index()) ++same_kind;
  }
  return 2 * same_kind < shorter;
}

void run_transitions(Pipeline& p, RenderState& s) {
  s.transition_groups.clear();
  s.tick_blends.clear();
  auto& frames = p.tick.laser_frames;
  for (const auto& [laser, clip] : p.tick.laser_clip_assignments) {
    const auto group_entry = p.tick.laser_groups.find(laser);
    if (group_entry == p.tick.laser_groups.end()) continue;
    const std::uint32_t group = group_entry->second;
    const auto assignment = p.output_groups->assignment(group);
    if (!assignment || assignment->second != clip) continue;
    const auto transition = p.output_groups->group_transition(group);
    if (!transition) continue;

    p.tick.transitioning_lasers.insert(laser);
    if (std::find(s.transition_groups.begin(), s.transition_groups.end(), group) ==
        s.transition_groups.end()) {
      s.transition_groups.push_back(group);
    }
    const std::uint64_t outgoing = transition->from_clip;
    const float progress = transition->mix;
    const BlendMode mode = transition->kind;
    const bool outgoing_alone = mode == BlendMode::Cut ? progress < 0.5f : progress <= 0.0f;
    const bool incoming_alone = mode == BlendMode::Cut ? !outgoing_alone : progress >= 1.0f;
    if (incoming_alone) continue;

    const Frame out_frame = clip_frame_for_laser(p, s, laser, outgoing);
    if (outgoing_alone) {
      if (out_frame && !out_frame->empty()) {
        frames.insert_or_assign(laser, out_frame);
      } else {
        frames.erase(laser);
      }
      continue;
    }

    const auto current = frames.find(laser);
    const Frame in_frame = current == frames.end() ? nullptr : current->second;
    const FrameGraph& a = out_frame ? *out_frame : empty_frame();
    const FrameGraph& b = in_frame ? *in_frame : empty_frame();

    Frame result;
    if (mode == BlendMode::Morph && decide_fade_through(s, group, outgoing, clip, a, b)) {
      engine::graph::BlendParams fade;
      fade.mode = BlendMode::Fade;
      if (progress < 0.5f) {
        fade.amount = 2.0f * progress;
        result = std::make_shared<const FrameGraph>(engine::graph::apply_blend(a, empty_frame(), fade));
      } else {
        fade.amount = 2.0f * progress - 1.0f;
        result = std::make_shared<const FrameGraph>(engine::graph::apply_blend(empty_frame(), b, fade));
      }
    } else {
      const std::size_t slot = track_for(s, group, laser, outgoing, clip);
      const auto earlier = std::find_if(s.tick_blends.begin(), s.tick_blends.end(), [&](const TickBlend& t) {
        return t.group == group && t.a == out_frame && t.b == in_frame;
      });
      if (earlier != s.tick_blends.end()) {
        result = earlier->result;
        s.morph_tracks[slot].track = s.morph_tracks[earlier->track].track;
      } else {
        engine::graph::BlendParams blend;
        blend.amount = progress;
        blend.mode = mode;
        result = std::make_shared<const FrameGraph>(
            engine::graph::apply_blend_tracked(a, b, blend, s.morph_tracks[slot].track));
        s.tick_blends.push_back(TickBlend{group, out_frame, in_frame, result, slot});
      }
    }
    frames.insert_or_assign(laser, std::move(result));
  }

  const auto idle = [&](std::uint32_t group) {
    return std::find(s.transition_groups.begin(), s.transition_groups.end(), group) ==
           s.transition_groups.end();
  };
  std::erase_if(s.transition_fallbacks, [&](const auto& entry) { return idle(entry.first); });
  std::erase_if(s.morph_tracks, [&](const MorphTrackSlot& t) { return idle(t.group); });
}

}  // namespace quorvexia::runtime::tick_render
