// The rendering phase of a show tick: the clock and control values every
// clip reads, the clip ticks and warm-up bookkeeping, each clip's frame,
// each laser's frame with transitions and group effects, the flattened
// frames the output stage sends, the frames previews and recorders see and
// the test pattern.
#pragma once

#include <memory>

#include "runtime/pipeline/render/render_state.hpp"
#include "runtime/pipeline/tick/tick_sequence.hpp"

namespace quorvexia::runtime {

class ShowRender final : public TickRender {
 public:
  void render(Pipeline& p, const LinkSnapshot& link) override;
  const tick_render::RenderState& state() const { return state_; }

 private:
  tick_render::RenderState state_;
};

// The show's tick with rendering: what a show thread runs unless told
// otherwise.
std::unique_ptr<ShowTick> make_show_tick();

}  // namespace quorvexia::runtime
