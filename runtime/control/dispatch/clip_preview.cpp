// The clip preview request.

#include "runtime/control/dispatch/clip_preview.hpp"

#include <algorithm>

#include "runtime/pipeline/command/clip_command.hpp"

namespace quorvexia::runtime {

MutationResult RenderClipPreviewMutation::apply(const ControlContext& context) && {
  if (auto found = context.require_clip(clip_id); !found) return std::unexpected(std::move(found.error()));
  const ::quorvexia::dac::Instant deadline = clock->now() + kWait;
  Poller poller = [id = clip_id, deadline, clock = clock](const PipelineState& state) -> PollAnswer {
    const auto& rendered = state.preview_rendered_clips;
    if (rendered && std::ranges::find(*rendered, id) != rendered->end()) {
      return poll::Settled{sorted_object({{"rendered", engine::json::Value(true)}})};
    }
    if (clock->now() >= deadline)
      return poll::Settled{sorted_object({{"rendered", engine::json::Value(false)}})};
    return poll::NotYet{};
  };
  return MutationOutcome(outcome::Poll{
      PipelineCommand::from(ClipCommand(ClipCommand::RequestClipPreview{clip_id})), std::move(poller)});
}

}  // namespace quorvexia::runtime
