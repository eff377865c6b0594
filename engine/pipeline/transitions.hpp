// Blanked transitions between lit points: the lit and blank holds around a
// travel move and the eased move itself, as points or only counted. Used
// between the paths of a frame, between frames (a frame session's
// transition function) and to measure what a frame occupies on the laser.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/laser/laser_frame.hpp"
#include "engine/laser/laser_point.hpp"
#include "engine/laser_profile/laser_profile.hpp"

namespace quorvexia::engine::pipeline {

using laser_profile::TravelDwells;

// Closer than this (in the larger axis), two points need no travel move.
inline constexpr float kTransitionNear = 0.001f;
// Two 8-bit steps on the 16-bit scale: colours this close count as the same.
inline constexpr int kSameColorTolerance = 514;
// The scanner's slew backstop: units per sample.
inline constexpr float kMaxStepPerSample = 0.125f;

// (pps * us + 500000) / 1000000 in integers: microseconds as a point count.
std::uint64_t us_to_points(std::uint32_t pps, std::uint16_t us);

// The larger of |dx| and |dy|.
float transition_distance(const LaserPoint& a, const LaserPoint& b);
bool same_transition_color(const LaserPoint& a, const LaserPoint& b);

// The largest move per sample of a blanked travel: peak velocity (1..100000,
// 600 when not finite) over the point rate, at least 2^-23.
float travel_step(float peak_velocity, std::uint32_t pps);

// The points between `from` and `to`: none when they are near and of the
// same colour; one or more blank points at `from` when near but of another
// colour; otherwise lit hold, blank hold, eased travel, blank hold, lit hold.
std::optional<std::vector<LaserPoint>> compute_transition(const LaserPoint& from, const LaserPoint& to,
                                                          const TravelDwells& dwells, float peak_velocity,
                                                          std::uint32_t pps);
// The same, as a frame session's transition function calls it.
inline std::optional<std::vector<LaserPoint>> transition_plan(const LaserPoint& from, const LaserPoint& to,
                                                              const TravelDwells& dwells, float peak_velocity,
                                                              std::uint32_t pps) {
  return compute_transition(from, to, dwells, peak_velocity, pps);
}

// The same points appended to `out`; false (nothing appended) when none are
// needed.
bool append_transition(std::vector<LaserPoint>& out, const LaserPoint& from, const LaserPoint& to,
                       const TravelDwells& dwells, float peak_velocity, std::uint32_t pps);

// How many of the transition's points are blanked (intensity 0), and how
// many there are; none when no transition is needed. Builds nothing.
std::optional<std::pair<std::uint64_t, std::uint64_t>> transition_dark_and_total(const LaserPoint& from,
                                                                                 const LaserPoint& to,
                                                                                 const TravelDwells& dwells,
                                                                                 float peak_velocity,
                                                                                 std::uint32_t pps);

// The length compute_transition would return, without building it.
std::optional<std::uint64_t> transition_point_count(const LaserPoint& from, const LaserPoint& to,
                                                    const TravelDwells& dwells, float peak_velocity,
                                                    std::uint32_t pps);

// Samples of an eased travel over `distance`: never more than one second.
std::uint64_t travel_sample_count(float peak_velocity, std::uint32_t pps, float distance);

// The blanked samples of the eased travel, ends excluded.
std::vector<LaserPoint> build_travel_samples(const LaserPoint& from, const LaserPoint& to,
                                             float peak_velocity, std::uint32_t pps);

// n blanked points along a quintic smootherstep from `from` to `to`, ends
// excluded; appended to `out`.
void build_blanked_ramp(std::uint64_t n, const LaserPoint& from, const LaserPoint& to,
                        std::vector<LaserPoint>& out);

// A blanked travel whose steps stay within `max_step`: the eased ramp when
// `budget` allows its length, else an evenly spaced one.
// Appended to `out`; returns the points appended.
std::size_t append_bounded_blanked_travel(std::vector<LaserPoint>& out, const LaserPoint& from,
                                          const LaserPoint& to, std::uint32_t pps, std::uint64_t budget,
                                          float max_step);
std::vector<LaserPoint> build_bounded_blanked_travel(const LaserPoint& from, const LaserPoint& to,
                                                     std::uint32_t pps, std::uint64_t budget, float max_step);

// Points the frame occupies when looped (the wrap-around transition
// counted), and how often per second the laser redraws it.
std::optional<std::uint64_t> presented_frame_point_count(const laser::LaserFrame& frame,
                                                         const TravelDwells& dwells, float peak_velocity);
std::optional<float> optical_fps_from_presented_frame(const laser::LaserFrame& frame,
                                                      const TravelDwells& dwells, float peak_velocity);

}  // namespace quorvexia::engine::pipeline
