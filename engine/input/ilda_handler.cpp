#include "engine/input/ilda_handler.hpp"

namespace quorvexia::engine::input {

std::vector<AuthoredPoint> IldaHandler::generate_authored_frame(float tick_rate) {
  const auto index = playback.next_frame_to_show(frames.size(), tick_rate);
  return index ? frames[*index] : std::vector<AuthoredPoint>{};
}

}  // namespace quorvexia::engine::input
