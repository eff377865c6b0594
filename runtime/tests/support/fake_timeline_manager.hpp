// A plain timeline engine for the timeline tests: clips, markers, tempo
// points and keyframes kept in the pipeline's lists by the simplest rules,
// and the clip under the playhead per group.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/pipeline/pipeline.hpp"
#include "runtime/timeline_editor/timeline_manager.hpp"

namespace quorvexia::runtime::testing {

class FakeTimelineManager final : public TimelineManager {
 public:
  std::vector<std::string> calls;

  template <class List>
  static std::uint64_t next_id(const List& list) {
    std::uint64_t id = 0;
    for (const auto& x : list) id = std::max(id, x.id);
    return id + 1;
  }
  static engine::TimelineClip* find(Pipeline& p, std::uint64_t id) {
    for (auto& c : p.timeline_clips) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }

  std::uint64_t add_clip_with_fade(Pipeline& p, const TimelineClipSource& s) override {
    engine::TimelineClip c{next_id(p.timeline_clips), s.clip_id,        s.output_group_id, s.start_frame,
                           s.duration_frames,         s.fade_in_frames, s.fade_out_frames, std::nullopt};
    p.timeline_clips.push_back(c);
    return c.id;
  }
  void remove_clip_with_automation(Pipeline& p, std::uint64_t id) override {
    std::erase_if(p.timeline_clips, [&](const auto& c) { return c.id == id; });
  }
  std::vector<std::uint64_t> clone_clips(Pipeline& p,
                                         const std::vector<TimelineClipSource>& sources) override {
    std::vector<std::uint64_t> ids;
    for (const auto& s : sources) ids.push_back(add_clip_with_fade(p, s));
    return ids;
  }
  void trim_clip(Pipeline& p, std::uint64_t id, std::uint64_t start, std::uint64_t duration) override {
    if (auto* c = find(p, id)) {
      c->start_frame = start;
      c->duration_frames = duration;
    }
  }
  bool split_clips(Pipeline&, std::uint64_t, const std::vector<std::uint64_t>&) override { return false; }
  void close_gap_before_blend(Pipeline&, std::uint64_t id) override {
    calls.push_back("close gap " + std::to_string(id));
  }
  bool moves_keep_clips_apart(const Pipeline& p, const std::vector<TimelineClipMove>& moves) const override {
    auto clips = p.timeline_clips;
    for (const auto& m : moves) {
      for (auto& c : clips) {
        if (c.id != m.timeline_clip_id) continue;
        c.start_frame = m.new_start_frame;
        if (m.new_output_group_id) c.output_group_id = *m.new_output_group_id;
      }
    }
    for (const auto& a : clips) {
      for (const auto& b : clips) {
        if (a.id < b.id && a.output_group_id == b.output_group_id &&
            a.start_frame < b.start_frame + b.duration_frames &&
            b.start_frame < a.start_frame + a.duration_frames) {
          return false;
        }
      }
    }
    return true;
  }
  void move_clips(Pipeline& p, const std::vector<TimelineClipMove>& moves) override {
    for (const auto& m : moves) {
      if (auto* c = find(p, m.timeline_clip_id)) {
        c->start_frame = m.new_start_frame;
        if (m.new_output_group_id) c->output_group_id = *m.new_output_group_id;
      }
    }
  }
  void move_selection_with_keyframes(Pipeline& p, const std::vector<TimelineClipMove>& clips,
                                     const std::vector<engine::AutomationKeyframeMove>& keyframes) override {
    move_clips(p, clips);
    move_keyframes(p, keyframes);
  }
  bool insert_marker(Pipeline& p, const NewMarker& m) override {
    if (std::any_of(p.timeline_markers.begin(), p.timeline_markers.end(),
                    [&](const auto& x) { return x.frame == m.frame; }))
      return false;
    p.timeline_markers.push_back({next_id(p.timeline_markers), m.frame, m.name, m.color});
    return true;
  }
  bool add_markers(Pipeline& p, const std::vector<NewMarker>& markers) override {
    bool any = false;
    for (const auto& m : markers) any = insert_marker(p, m) || any;
    return any;
  }
  bool remove_marker(Pipeline& p, std::uint64_t id) override {
    return std::erase_if(p.timeline_markers, [&](const auto& m) { return m.id == id; }) > 0;
  }
  bool move_marker(Pipeline& p, std::uint64_t id, std::uint64_t frame) override {
    for (auto& m : p.timeline_markers) {
      if (m.id == id && m.frame != frame) {
        m.frame = frame;
        return true;
      }
    }
    return false;
  }
  bool edit_marker(Pipeline& p, std::uint64_t id, const std::string& name,
                   engine::MarkerColor color) override {
    for (auto& m : p.timeline_markers) {
      if (m.id == id) {
        m.name = name;
        m.color = color;
        return true;
      }
    }
    return false;
  }
  bool add_tempo_point(Pipeline& p, std::uint64_t frame, double bpm) override {
    p.tempo_points.push_back({next_id(p.tempo_points), frame, bpm});
    return true;
  }
  bool remove_tempo_point(Pipeline& p, std::uint64_t id) override {
    return std::erase_if(p.tempo_points, [&](const auto& t) { return t.id == id; }) > 0;
  }
  bool move_tempo_point(Pipeline& p, std::uint64_t id, std::uint64_t frame) override {
    for (auto& t : p.tempo_points) {
      if (t.id == id && t.frame != frame) {
        t.frame = frame;
        return true;
      }
    }
    return false;
  }
  void remove_automation_lane(Pipeline& p, std::uint64_t id) override {
    std::erase_if(p.automation_lanes, [&](const auto& l) { return l.id == id; });
  }
  engine::AutomationLane& lane_for(Pipeline& p, const engine::AutomationTarget& target) {
    for (auto& l : p.automation_lanes) {
      if (l.target == target) return l;
    }
    engine::AutomationLane lane;
    lane.id = next_id(p.automation_lanes);
    lane.target = target;
    p.automation_lanes.push_back(lane);
    return p.automation_lanes.back();
  }
  void upsert_keyframe(Pipeline& p, const engine::AutomationTarget& target, std::uint64_t frame, float value,
                       engine::CurveType curve) override {
    auto& lane = lane_for(p, target);
    std::erase_if(lane.keyframes, [&](const auto& k) { return k.frame == frame; });
    (void)engine::add_keyframe(lane, frame, value, curve);
  }
  void upsert_color_keyframe(Pipeline& p, const engine::AutomationTarget& target, std::uint64_t frame,
                             const engine::AutomationColor& color, engine::CurveType curve) override {
    auto& lane = lane_for(p, target);
    std::erase_if(lane.keyframes, [&](const auto& k) { return k.frame == frame; });
    (void)engine::add_keyframe(lane, frame, 0.0f, curve, color);
  }
  bool clear_keyframes_at_frame(Pipeline&, std::uint64_t) override { return false; }
  void add_automation_keyframe(Pipeline& p, std::uint64_t lane_id, std::uint64_t frame, float value,
                               engine::CurveType curve) override {
    for (auto& l : p.automation_lanes) {
      if (l.id == lane_id) (void)engine::add_keyframe(l, frame, value, curve);
    }
  }
  void remove_automation_keyframe(Pipeline&, std::uint64_t, std::uint64_t) override {}
  void remove_automation_keyframes(Pipeline&, const std::vector<KeyframeRef>&) override {}
  void clear_automation_window(Pipeline&, std::uint32_t, std::uint64_t, std::uint64_t) override {}
  void move_keyframes(Pipeline& p, const std::vector<engine::AutomationKeyframeMove>& moves) override {
    for (const auto& m : moves) {
      for (auto& l : p.automation_lanes) {
        for (auto& k : l.keyframes) {
          if (l.id == m.lane_id && k.id == m.keyframe_id) {
            k.frame = m.new_frame;
            k.value = m.new_value;
          }
        }
      }
    }
  }
  // New ids are one above the largest in the lists already.
  void recount_ids(const Pipeline&) override { calls.push_back("recount ids"); }
  std::vector<TimelineGroupAssignment> tick(const Pipeline& p, std::uint64_t position,
                                            const std::vector<std::uint32_t>& groups) override {
    std::vector<TimelineGroupAssignment> out;
    for (auto g : groups) {
      TimelineGroupAssignment a{g, std::nullopt, 1.0f, std::nullopt};
      for (const auto& c : p.timeline_clips) {
        if (c.output_group_id == g && c.start_frame <= position &&
            position < c.start_frame + c.duration_frames)
          a.clip_id = c.clip_id;
      }
      out.push_back(a);
    }
    return out;
  }
  std::vector<std::pair<engine::AutomationTarget, float>> interpolate_automation(
      const Pipeline& p, std::uint64_t frame, const std::vector<std::uint32_t>& groups) override {
    std::vector<std::pair<engine::AutomationTarget, float>> out;
    for (const auto& l : p.automation_lanes) {
      if (!l.enabled || engine::is_color_lane(l)) continue;
      if (std::find(groups.begin(), groups.end(), l.target.output_group_id()) == groups.end()) continue;
      if (auto v = engine::interpolate(l, frame)) out.emplace_back(l.target, *v);
    }
    return out;
  }
  std::vector<std::pair<engine::AutomationTarget, engine::AutomationColor>> interpolate_automation_colors(
      const Pipeline&, std::uint64_t, const std::vector<std::uint32_t>&) override {
    return {};
  }
};

}  // namespace quorvexia::runtime::testing
