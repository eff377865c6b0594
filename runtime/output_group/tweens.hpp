// The per-group records of fades and clip transitions: opacity tweens, the
// clip waiting for a fade-out to end, cue transitions and the transition the
// renderer blends with. All lengths count show ticks.
#pragma once

#include <cstdint>

#include "engine/frame/blend_mode.hpp"

namespace quorvexia::runtime::output_group {

// Who started a fade or transition: cue playback, or commands, the timeline
// and project loading.
enum class FadeSource : std::uint8_t { Cue = 0, Direct = 1 };

// A running opacity fade; `to` exactly 0 marks a fade-out.
struct OpacityTween {
  float from = 0.0f;
  float to = 0.0f;
  std::uint32_t remaining = 0;
  std::uint32_t total = 0;
  FadeSource source = FadeSource::Direct;

  // Linear in the remaining ticks; `to` when the fade has no length.
  float value() const;
  friend bool operator==(const OpacityTween&, const OpacityTween&) = default;
};

// The clip installed with its fade-in once the group's fade-out ends.
struct PendingInstall {
  std::uint64_t clip_id = 0;
  std::uint64_t fade_in_ticks = 0;
  FadeSource source = FadeSource::Direct;
  friend bool operator==(const PendingInstall&, const PendingInstall&) = default;
};

// A clip-to-clip transition started by a cue; the clip being entered is the
// group's assigned clip.
struct CueTransition {
  std::uint64_t from_clip = 0;
  std::uint32_t remaining = 0;
  std::uint32_t total = 0;
  engine::BlendMode kind = engine::BlendMode::Fade;
  FadeSource source = FadeSource::Direct;
  friend bool operator==(const CueTransition&, const CueTransition&) = default;
};

// What the renderer blends: mix 0 shows only the from-clip, 1 only the
// assigned clip.
struct ActiveTransition {
  std::uint64_t from_clip = 0;
  float mix = 0.0f;
  engine::BlendMode kind = engine::BlendMode::Fade;
  friend bool operator==(const ActiveTransition&, const ActiveTransition&) = default;
};

// A tick count held in 32 bits; longer fades are outside what is supported
// and are held at the largest count.
std::uint32_t saturate_ticks(std::uint64_t ticks);

}  // namespace quorvexia::runtime::output_group
