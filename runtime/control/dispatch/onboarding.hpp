// Which onboarding hints and tours to show again: the control request that
// resets them produces this record, and the window acts on it.
#pragma once

namespace quorvexia::runtime {

struct ResetOnboardingFlags {
  bool welcome = false;
  bool agreement = false;
  bool assign_output_hint = false;
  bool missing_laser_hint = false;
  bool modulation_drag_hint = false;
  bool laser_receiver_hint = false;
  bool node_graph_tour = false;
  bool laser_setup_tour = false;
  bool shape_3d_tour = false;
  bool effects_tour = false;
  bool library_tour = false;
  bool timeline_tour = false;
  friend bool operator==(const ResetOnboardingFlags&, const ResetOnboardingFlags&) = default;
};

}  // namespace quorvexia::runtime
