// What the show wants of one DAC's stream, apart from the DAC manager's
// other records so the show thread's tables name it without the sessions.
#pragma once

#include <chrono>
#include <cstdint>

namespace quorvexia::runtime::dac {

struct DacStreamParams {
  std::chrono::nanoseconds color_delay{0};
  float park_x = 0.0f;
  float park_y = 0.0f;
  std::uint32_t pps = 30000;

  friend bool operator==(const DacStreamParams&, const DacStreamParams&) = default;
};

}  // namespace quorvexia::runtime::dac
