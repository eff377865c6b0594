// A critically damped spring that turns a yes/no state into an openness
// from 0 to 1 (every board and its caret), and its single integration step
// (rows sliding into a new place after a reorder). The per-id form keeps its
// state in widget memory, integrates in steps of at most 1/120 s, never more
// than the frame's capped time step per call, and asks for frames only
// until it settles.
#pragma once

#include "app/ui/toolkit/core/id.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui {

struct SpringConfig {
  float stiffness = 0.0f;
  float damping = 0.0f;
};

struct Spring {
  float position = 0.0f;
  float velocity = 0.0f;

  // One step of `h` seconds toward `target`; true (and snapped onto the
  // target at rest) when already within `threshold` in position and speed.
  bool step(float target, float h, const SpringConfig& config, float threshold);
  // The settle test alone: snaps and reports true when within `threshold`.
  bool settle(float target, float threshold);
};

namespace spring {

// Response time 0.25 s, damping ratio 1: boards, carets, toggles.
inline constexpr SpringConfig kStandard{631.6547f, 50.265484f};
inline constexpr float kStandardThreshold = 0.005f;
// Response time 0.35 s, damping ratio 0.85: reordered rows, in points.
inline constexpr SpringConfig kReorder{322.27286f, 30.518332f};
inline constexpr float kReorderThreshold = 0.5f;
inline constexpr float kSubStep = 1.0f / 120.0f;

struct SpringState {
  Spring spring;
  double last_time = 0.0;
};

// The openness of `id` toward 1 while `on`, toward 0 while not.
float animate_bool_spring(toolkit::Ui& ui, toolkit::Id id, bool on, const SpringConfig& config);

}  // namespace spring

}  // namespace quorvexia::app::ui
