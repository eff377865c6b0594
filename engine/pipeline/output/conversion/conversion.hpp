// Frame conversion for one laser: a rendered frame (strokes, authored runs
// and single points in the frame square) becomes the LaserFrame that laser's
// DAC plays. Mapping into the laser's field with its cuts, dark-run cutting,
// path order, scanner traversal, colour calibration with blind-zone dimming
// and speed compensation, blanked transitions between paths, and a cheaper
// cyclic order when much of the frame is dark. No state survives a call but
// the caller's scratch buffers: the same input always gives the same frame.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser/laser_frame.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/pipeline/output/conversion/prepared_segment.hpp"
#include "engine/pipeline/output/conversion/transition_settings.hpp"
#include "engine/pipeline/scanner_traversal/traversal.hpp"

namespace quorvexia::engine::pipeline {

// 100 blanked points at the origin.
laser::LaserFrame create_blanking_frame(std::uint32_t pps);

// The main entry. `profile` null means the built-in default profile's timing
// with linear colour. `brightness` scales every colour before calibration.
laser::LaserFrame convert_frame_graph_for_laser_with_state(std::span<const FrameSegment> segments,
                                                           const laser::Laser& laser,
                                                           const laser_profile::LaserProfile* profile,
                                                           const TransitionSettings& transition,
                                                           ScannerScratch& scratch, float brightness);

// Turns prepared groups into points; pads to 100 unless the frame is a
// single authored run.
laser::LaserFrame emit_prepared_segments(std::span<const PreparedSegment> prepared, const laser::Laser& laser,
                                         const laser_profile::LaserProfile* profile,
                                         const TransitionSettings& transition, float brightness,
                                         ScannerScratch& scratch, bool single_authored);

// Dark and total points of the frame as the laser loops it, the wrap-around
// transition included.
std::pair<std::uint64_t, std::uint64_t> cyclic_blanking_counts(const LaserPoints& frame,
                                                               const TransitionSettings& transition);

// Appends the transition from `from` to `to`; when none is needed the last
// point is dropped instead, so the next path starts on the same spot once.
void apply_transition(LaserPoints& points, const LaserPoint& from, const LaserPoint& to,
                      const laser_profile::TravelDwells& dwells, float peak_velocity, std::uint32_t pps);

// An authored run played point for point: mapped, blanked where the laser
// cannot draw, calibrated, and long blanked jumps re-timed so that no sample
// moves more than 0.125. Never padded.
laser::LaserFrame convert_authored_frame_for_laser_with_state(std::span<const AuthoredPoint> run,
                                                              const laser::Laser& laser,
                                                              const laser_profile::LaserProfile* profile,
                                                              std::uint32_t pps, float brightness);
// The same points written over `out`, with the scratch's working lists.
void authored_points_into(std::span<const AuthoredPoint> run, const laser::Laser& laser,
                          const laser_profile::LaserProfile* profile, std::uint32_t pps, float brightness,
                          ScannerScratch& scratch, LaserPoints& out);

// The same mapped, cut, ordered and dimmed paths as strokes, for outputs
// that take coloured paths instead of DAC points.
PathFrame prepare_path_geometry_for_laser(std::span<const FrameSegment> segments, const laser::Laser& laser,
                                          const laser_profile::LaserProfile& profile, float brightness);

// A clip's own dark-run splitting applied to runs of consecutive strokes;
// the order of all segments is kept.
FrameGraph postprocess_frame_graph(std::span<const FrameSegment> segments, const DarkRunSplitting& splitting);

}  // namespace quorvexia::engine::pipeline
