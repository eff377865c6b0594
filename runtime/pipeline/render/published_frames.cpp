// What leaves rendering: each laser's frame flattened for the output stage
// (one flattening per distinct frame), each clip's frame as previews and
// recorders see it, and the test pattern on the lasers in test mode.
#include <algorithm>

#include "engine/test_pattern/test_pattern.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/render/clip_frames.hpp"
#include "runtime/pipeline/render/flatten.hpp"
#include "runtime/pipeline/render/render_steps.hpp"

namespace quorvexia::runtime::tick_render {

namespace {

const engine::vectorizer::PointFrame& flattened(RenderState& s, const Frame& frame) {
  for (const auto& [seen, points] : s.flattened)
    if (seen == frame) return points;
  const std::shared_ptr<std::vector<engine::vectorizer::Point>> points = s.flat_lists.next();
  flatten_segments_into(*frame, *points);
  s.flattened.emplace_back(frame, engine::vectorizer::PointFrame(points));
  return s.flattened.back().second;
}

}  // namespace

void flatten_laser_frames(Pipeline& p, RenderState& s) {
  s.flattened.clear();
  auto& paths = p.tick.laser_path_frames;
  const auto& frames = p.tick.laser_frames;
  for (auto it = paths.begin(); it != paths.end();) {
    it = frames.contains(it->first) ? std::next(it) : paths.erase(it);
  }
  for (const auto& [laser, frame] : frames) paths.insert_or_assign(laser, flattened(s, frame));
}

void publish_clip_frames(Pipeline& p, RenderState& s) {
  s.shown_clips.clear();
  const auto& transitioning = p.tick.transitioning_lasers;
  for (const output_group::OutputGroup& group : p.output_groups->group_list()) {
    for (const std::uint32_t laser : group.laser_ids) {
      if (transitioning.contains(laser)) continue;
      const auto clip = p.tick.laser_clip_assignments.find(laser);
      if (clip == p.tick.laser_clip_assignments.end()) continue;
      if (std::find(s.shown_clips.begin(), s.shown_clips.end(), clip->second) != s.shown_clips.end())
        continue;
      const auto path = p.tick.laser_path_frames.find(laser);
      if (path == p.tick.laser_path_frames.end()) continue;
      s.shown_clips.push_back(clip->second);
      p.clip_frames.insert_or_assign(clip->second, path->second);
    }
  }
  // Clips no laser shows (previews, warming, transitions only) keep their
  // own frame.
  for (const auto& [id, clip] : p.clip_handlers) {
    if (std::find(s.shown_clips.begin(), s.shown_clips.end(), id) != s.shown_clips.end()) continue;
    if (clip_failed(s, id) || !clip->has_path_frame() || !clip->frame()) continue;
    s.shown_clips.push_back(id);
    p.clip_frames.insert_or_assign(id, flattened(s, clip->frame()));
  }
  for (auto it = p.clip_frames.begin(); it != p.clip_frames.end();) {
    const bool kept = std::find(s.shown_clips.begin(), s.shown_clips.end(), it->first) != s.shown_clips.end();
    it = kept ? std::next(it) : p.clip_frames.erase(it);
  }
}

void overlay_test_pattern(Pipeline& p, RenderState& s) {
  const auto& lasers = p.output.test_mode_lasers();
  if (lasers.empty()) return;
  const auto pattern = p.output.test_pattern();
  const auto code = static_cast<std::uint8_t>(pattern);
  if (!s.test_pattern || s.test_pattern->first != code) {
    const engine::FrameGraph graph = engine::test_pattern::frame_graph(pattern);
    s.test_pattern.emplace(code, flatten_segments_to_point_frame(graph));
  }
  for (const std::uint32_t laser : lasers)
    p.tick.laser_path_frames.insert_or_assign(laser, s.test_pattern->second);
}

}  // namespace quorvexia::runtime::tick_render
