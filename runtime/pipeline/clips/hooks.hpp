// What clip and layer commands tell the show's clip runtime and controllers:
// the running clip handlers (kept in step, reloaded, asked for a layer's
// last points, given runtime requests), the per-clip bookkeeping of the
// tick and output (forgotten when a clip is deleted), preview leases, and
// clip feedback to MIDI, then OSC. The defaults keep running handlers in
// step with edits and deletions; the parts that own the rest override it,
// until then those do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::clip {
struct Clip;
struct ParameterOwner;
}  // namespace quorvexia::engine::clip

namespace quorvexia::runtime {

class Pipeline;
struct DrawProvisional;

class ClipHooks {
 public:
  virtual ~ClipHooks() = default;

  // ---- the running clip handlers ----
  // Brings the clip's running handler, if any, in step with the clip.
  virtual void sync_handler(Pipeline& p, const engine::clip::Clip& clip);
  // Drops everything kept per clip: its handler, the warm set, the last
  // ready frame and output state, its preview leases and output epoch.
  virtual void forget_clip(Pipeline& p, std::uint64_t clip_id);
  virtual void reload_file(Pipeline& p, std::uint64_t clip_id);
  // The points a layer rendered last; none before it rendered.
  virtual std::optional<std::vector<engine::vectorizer::Point>> last_rendered_points(Pipeline& p,
                                                                                     std::uint64_t clip_id,
                                                                                     std::uint64_t layer_id);
  // Moves a layer's file playback and drops the rasterizer's cached work.
  virtual void seek_layer_playback(Pipeline& p, std::uint64_t clip_id, std::uint64_t layer_id,
                                   std::size_t frame);
  virtual void request_phasor_reset(Pipeline& p, std::uint64_t clip_id, std::uint64_t layer_id,
                                    std::uint64_t phasor);
  virtual void reset_preset_phasor(Pipeline& p, std::uint64_t clip_id, std::uint64_t layer_id,
                                   const engine::clip::ParameterOwner& phasor);
  // Null clears the in-progress drawing.
  virtual void set_draw_provisional(Pipeline& p, std::uint64_t clip_id, std::uint64_t layer_id,
                                    std::optional<std::uint64_t> draw_node,
                                    const DrawProvisional* provisional);
  // A preview lease for the clip at the pipeline's current time.
  virtual void request_preview(Pipeline& p, std::uint64_t clip_id);

  // ---- controller feedback: MIDI first, then OSC ----
  // The clip list and the clip at the selected cell (none when empty).
  virtual void send_clip_selection_feedback(Pipeline& p, std::optional<std::uint64_t> selected_clip);
  virtual void send_clip_feedback(Pipeline& p, const engine::clip::Clip& clip,
                                  std::optional<std::uint64_t> selected_layer);
};

}  // namespace quorvexia::runtime
