#pragma once

// Playing an authored laser animation (ILDA or laser AIFF frames): the frames
// and their playback state, and the frame to show on each tick.

#include <vector>

#include "engine/input/ilda_loader.hpp"
#include "engine/input/playback.hpp"

namespace quorvexia::engine::input {

struct IldaHandler {
  std::vector<IldaFrame> frames;  // never changed after loading
  PlaybackState playback;

  // Advances playback by one tick and returns a copy of the frame to show:
  // nothing without frames or once a play-once run has finished, except that
  // PlayOnceHold keeps showing its end frame (the last one, or the first when
  // playing backwards).
  std::vector<AuthoredPoint> generate_authored_frame(float tick_rate);
};

}  // namespace quorvexia::engine::input
