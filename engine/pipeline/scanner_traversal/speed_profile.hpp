// The planned speed along a prepared path: reading it between analysis
// samples, the analysis sample nearest an arc position, the acceleration
// limits, and where a closed loop starts.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/pipeline/scanner_traversal/geometry.hpp"

namespace quorvexia::engine::pipeline {

// std::fmin and std::fmax as the C library computes them, inline: the
// speed plan takes several per sample, and the library call costs more than
// the comparison. The lesser (greater) of two numbers, the first when they
// compare equal (signed zeros), the number when the other is a NaN, the
// second when both are.
inline double fmin_inline(double a, double b) {
  if (a != a) return b;
  if (b != b) return a;
  return b < a ? b : a;
}
inline double fmax_inline(double a, double b) {
  if (a != a) return b;
  if (b != b) return a;
  return b > a ? b : a;
}

// Planned speed at s, linear between the samples around it (a closed path
// wraps from the last sample back to the first; an open one holds the last
// speed beyond its end). One sample gives its speed, none give 0.
double interpolate_profile_from_cursor(std::span<const double> positions, std::span<const double> speeds,
                                       bool closed, std::size_t& cursor, double total_length, double s);

// The analysis sample nearest s: the nearer of the two around it (the lower
// on a tie), the last beyond the end.
std::size_t nearest_analysis_sample_from_cursor(const PreparedPath& analysis, std::size_t& cursor, double s);

// Limits speeds so that v^2 grows or falls by at most 2 a ds between
// neighbouring samples; an open path starts and ends at rest.
void limit_acceleration_open(std::span<const double> positions, std::vector<double>& speeds, double accel,
                             std::vector<double>& forward, std::vector<double>& backward);
void limit_acceleration_closed(std::span<const double> positions, double total_length,
                               std::vector<double>& speeds, double accel);

// Where a closed loop starts: on a fast, straight, lit stretch at least 0.02
// from every sharp corner, as near the path's own start as possible.
// `corner_positions` and `runs` are working storage.
double preferred_closed_start_s(const PreparedPath& path, const PreparedPath& analysis,
                                std::span<const double> speeds, std::vector<double>& corner_positions,
                                std::vector<std::size_t>& runs);

}  // namespace quorvexia::engine::pipeline
