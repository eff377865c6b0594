// The preview pane's rate readout state, kept by the shell between frames:
// the shown rate with its throttle, and the meter that measures the rate
// from the frames the preview is drawn in. Light enough for the shell's
// application header.
#pragma once

#include <cstdint>
#include <optional>

#include "app/ui/toolkit/core/clock.hpp"

namespace quorvexia::app::ui::floating_sidebar {

// Owned by the shell, kept between frames.
struct FpsMonitor {
  std::optional<std::uint64_t> points;
  float displayed_rate = 0.0f;
  std::optional<toolkit::TimePoint> last_update;

  // A measured rate replaces the shown one at most twice per second; no
  // measurement clears it at once.
  void update(std::optional<float> measured, toolkit::TimePoint now);
};

// The preview's frames per second, from the frames it was drawn in: the
// frames of the newest full second (or a little more) over its length. No
// rate before the first second has passed, nor once a second goes by
// without a frame (the count starts again then).
struct PreviewRateMeter {
  std::optional<toolkit::TimePoint> window_start;
  std::optional<toolkit::TimePoint> last_frame;
  std::uint32_t frames = 0;
  std::optional<float> rate;

  void frame(toolkit::TimePoint now);
  std::optional<float> measured(toolkit::TimePoint now) const;
};

}  // namespace quorvexia::app::ui::floating_sidebar
