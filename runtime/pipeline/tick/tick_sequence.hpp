// The show thread's tick: every phase of one tick in its fixed order, and
// what the phases share (the effective tempo, the controllers' view of the
// show, the timecode jump rule).
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/pipeline/services.hpp"
#include "runtime/pipeline/tick/show_inputs.hpp"

namespace quorvexia::runtime {

// Renders the playing clips into the tick's laser tables.
class TickRender {
 public:
  virtual ~TickRender() = default;
  virtual void render(Pipeline& p, const LinkSnapshot& link) = 0;
};

class PipelineTick final : public ShowTick {
 public:
  explicit PipelineTick(std::unique_ptr<TickRender> render = nullptr) : render_(std::move(render)) {}
  void tick_at(Pipeline& p, ::quorvexia::dac::Instant now) override;

 private:
  std::unique_ptr<TickRender> render_;
};

// What the controllers see of the show; it refers to the pipeline's clips
// and groups and lives no longer than one processor's poll.
ControlStateView control_state_view(const Pipeline& p);
// A step back, or more than two ticks' worth of timecode frames forward.
bool timecode_jumped(std::int64_t moved_frames, double timecode_fps, std::uint32_t frame_rate);
// Allowed DACs, stream parameters per DAC, the manager's update, arming.
void tick_dacs(Pipeline& p);
void tick_control_inputs(Pipeline& p, ::quorvexia::dac::Instant now);
// The clips the timeline plays at the clock's position while it locks clip
// playback, each handler locked to its offset or released.
void lock_timeline_clips(Pipeline& p, ::quorvexia::dac::Instant now);

}  // namespace quorvexia::runtime
