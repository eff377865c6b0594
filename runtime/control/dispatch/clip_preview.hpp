#pragma once

// A one-off preview render of a clip: the show thread renders the clip once
// and lists it in a later state; the request answers {"rendered": true}
// then, or {"rendered": false} once a second has passed without it (not an
// error).
//
// Thread ownership: the host thread.

#include <cstdint>

#include "dac/time/clock.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

struct RenderClipPreviewMutation final : Mutation {
  static constexpr auto kWait = std::chrono::seconds(1);
  std::uint64_t clip_id = 0;
  const ::quorvexia::dac::Clock* clock = &::quorvexia::dac::system_clock();  // the wait's monotonic time
  explicit RenderClipPreviewMutation(std::uint64_t id) : clip_id(id) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
