// Clip frames per laser with the tick's shared-frame cache and the laser
// dependence asked once per clip and tick.
#include "runtime/pipeline/render/clip_frames.hpp"

#include <algorithm>
#include <variant>

#include "engine/pipeline/output/conversion/conversion.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime::tick_render {

namespace {

template <typename Value>
Value* find_entry(std::vector<std::pair<std::uint64_t, Value>>& table, std::uint64_t clip_id) {
  for (auto& [id, value] : table)
    if (id == clip_id) return &value;
  return nullptr;
}

template <typename Value>
void put_entry(std::vector<std::pair<std::uint64_t, Value>>& table, std::uint64_t clip_id, Value value) {
  if (Value* found = find_entry(table, clip_id)) {
    *found = std::move(value);
  } else {
    table.emplace_back(clip_id, std::move(value));
  }
}

}  // namespace

engine::clip_handler::LaserContext compute_laser_context(const Pipeline& p, std::uint32_t laser) {
  const auto group_id = p.tick.laser_groups.find(laser);
  if (group_id == p.tick.laser_groups.end()) return {};
  const output_group::OutputGroup* group = p.output_groups->group(group_id->second);
  if (group == nullptr) return {};
  const auto& ids = group->laser_ids;
  const auto at = std::find(ids.begin(), ids.end(), laser);
  if (at == ids.end()) return {};
  return engine::clip_handler::LaserContext::member(static_cast<std::uint32_t>(at - ids.begin()),
                                                    static_cast<std::uint32_t>(ids.size()));
}

Frame postprocess(const Frame& frame, const ClipRuntime& clip) {
  if (!frame) return nullptr;
  const engine::DarkRunSplitting splitting = clip.dark_run_splitting();
  // Without splitting the post-processed frame is the same frame.
  if (std::holds_alternative<engine::DarkRunSplitting::Off>(splitting.value)) return frame;
  return std::make_shared<const engine::FrameGraph>(
      engine::pipeline::postprocess_frame_graph(*frame, splitting));
}

bool clip_failed(const RenderState& s, std::uint64_t clip_id) {
  return std::find(s.failed_clips.begin(), s.failed_clips.end(), clip_id) != s.failed_clips.end();
}

Frame clip_frame_for_laser(Pipeline& p, RenderState& s, std::uint32_t laser, std::uint64_t clip_id) {
  const auto handler = p.clip_handlers.find(clip_id);
  ClipRuntime* clip = handler == p.clip_handlers.end() ? nullptr : handler->second.get();
  if (clip != nullptr && clip_failed(s, clip_id)) return nullptr;

  bool dependent = false;
  if (const bool* known = find_entry(s.laser_dependence, clip_id)) {
    dependent = *known;
  } else {
    dependent = clip != nullptr && clip->is_laser_dependent();
    s.laser_dependence.emplace_back(clip_id, dependent);
  }

  engine::clip_handler::LaserContext context;
  if (dependent) {
    context = compute_laser_context(p, laser);
  } else if (const Frame* shared = find_entry(s.shared_clip_frames, clip_id)) {
    ++s.stats.cache_hits;
    return *shared;
  }
  if (clip == nullptr) return nullptr;

  const auto eval_started = std::chrono::steady_clock::now();
  Frame drawn;
  try {
    drawn = clip->evaluate_for_laser_shared(context, s.tick);
  } catch (...) {
    // A clip that throws shows nothing this tick; the others go on.
    s.failed_clips.push_back(clip_id);
  }
  s.stats.eval_time += std::chrono::steady_clock::now() - eval_started;
  ++s.stats.evaluations;
  if (!drawn) return nullptr;

  const auto post_started = std::chrono::steady_clock::now();
  Frame frame = postprocess(drawn, *clip);
  s.stats.postprocess_time += std::chrono::steady_clock::now() - post_started;
  if (!dependent) put_entry(s.shared_clip_frames, clip_id, frame);
  return frame;
}

}  // namespace quorvexia::runtime::tick_render
