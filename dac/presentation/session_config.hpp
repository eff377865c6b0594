// FrameSessionConfig: the settings of a frame session, passed to
// Dac::start_frame_session.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "dac/presentation/slice_pipeline.hpp"
#include "dac/presentation/transition.hpp"
#include "dac/session/reconnect_config.hpp"

namespace quorvexia::dac {

struct FrameSessionConfig {
  // None: a lost driver ends the session.
  std::optional<ReconnectConfig> reconnect;
  // After every arming this much output is sent with colour forced to 0.
  Duration startup_blank = std::chrono::milliseconds(1);
  // Delay of the colour stream behind the position stream.
  Duration color_delay{};
  TransitionFn transition_fn = default_transition;
  std::unique_ptr<OutputFilter> output_filter;
  IdlePosition idle_position = IdleCentre{};
  std::uint32_t pps = 0;
  // The clock that paces the session and stamps its metrics.
  std::shared_ptr<const Clock> clock;

  // The defaults at an initial point rate.
  static FrameSessionConfig make(std::uint32_t pps) {
    FrameSessionConfig config;
    config.pps = pps;
    return config;
  }

  FrameSessionConfig with_reconnect(ReconnectConfig value) && {
    reconnect = std::move(value);
    return std::move(*this);
  }
  FrameSessionConfig with_output_filter(std::unique_ptr<OutputFilter> value) && {
    output_filter = std::move(value);
    return std::move(*this);
  }
  FrameSessionConfig with_transition_fn(TransitionFn value) && {
    transition_fn = std::move(value);
    return std::move(*this);
  }
  FrameSessionConfig with_clock(std::shared_ptr<const Clock> value) && {
    clock = std::move(value);
    return std::move(*this);
  }
};

}  // namespace quorvexia::dac
