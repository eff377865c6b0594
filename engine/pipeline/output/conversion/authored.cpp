// Authored runs (laser show files, received laser streams) played point for
// point: their author timed them for a scanner, so they are not resampled or
// re-ordered; only blanked jumps too long for one sample are re-timed.
#include <algorithm>
#include <cmath>

#include "engine/pipeline/laser_transform.hpp"
#include "engine/pipeline/output/conversion/color_transform.hpp"
#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/pipeline/transitions.hpp"

namespace quorvexia::engine::pipeline {

namespace {

constexpr float kSamePlace = 0.0001f;

bool same_place(const LaserPoint& a, const LaserPoint& b) {
  return std::fabs(a.x - b.x) < kSamePlace && std::fabs(a.y - b.y) < kSamePlace;
}

}  // namespace

laser::LaserFrame convert_authored_frame_for_laser_with_state(std::span<const AuthoredPoint> run,
                                                              const laser::Laser& laser,
                                                              const laser_profile::LaserProfile* profile,
                                                              std::uint32_t pps, float brightness) {
  ScannerScratch scratch;
  LaserPoints out;
  authored_points_into(run, laser, profile, pps, brightness, scratch, out);
  return laser::LaserFrame::make(pps, std::move(out));
}

void authored_points_into(std::span<const AuthoredPoint> run, const laser::Laser& laser,
                          const laser_profile::LaserProfile* profile, std::uint32_t pps, float brightness,
                          ScannerScratch& scratch, LaserPoints& out) {
  out.clear();
  // Nothing to play: the 100 blanked points of an empty frame.
  const auto blanking = [&] { out.assign(laser::kMinFramePoints, LaserPoint{}); };
  if (run.empty()) return blanking();
  std::optional<Homography> homography;
  if (laser.perspective_correction) homography = Homography::from_corners(laser.corners);
  const FrameColorTransform color =
      profile ? FrameColorTransform::from_profile(*profile) : FrameColorTransform::identity();

  // Mapped points; a blank one has all four levels 0.
  LaserPoints& mapped = scratch.authored_mapped;
  std::vector<std::uint8_t>& blanked = scratch.authored_blanked;  // blanked by the author or by the mapping
  mapped.clear();
  blanked.clear();
  mapped.reserve(run.size());
  blanked.reserve(run.size());
  for (const AuthoredPoint& p : run) {
    const auto m = map_through_laser_corners(laser.corners, homography, laser.blind_zones, p.x, p.y);
    if (!m) continue;  // cannot be placed: dropped
    LaserPoint out = LaserPoint::blank_at(m->position[0], m->position[1]);
    const bool is_blank = p.blanked || !m->drawable();
    if (!is_blank) {
      const float factor = std::clamp(1.0f - m->power_reduction, 0.0f, 1.0f) * brightness;
      const DacColor c = color.point(pack_rgb(p.r, p.g, p.b), factor, 1.0f);
      out.r = c.r;
      out.g = c.g;
      out.b = c.b;
      out.intensity = c.intensity;
    }
    mapped.push_back(out);
    blanked.push_back(is_blank ? 1 : 0);
  }
  if (mapped.empty()) return blanking();

  auto blank = [&](std::size_t i) { return blanked[i] != 0; };
  auto append = [&](LaserPoints& out, std::size_t from, std::size_t to) {
    out.insert(out.end(), mapped.begin() + static_cast<std::ptrdiff_t>(from),
               mapped.begin() + static_cast<std::ptrdiff_t>(to));
  };

  out.reserve(mapped.size());
  const std::size_t n = mapped.size();
  std::size_t i = 0;
  while (i < n) {
    if (!blank(i)) {
      out.push_back(mapped[i++]);
      continue;
    }
    std::size_t j = i;
    while (j < n && blank(j)) ++j;
    if (j == n) {
      append(out, i, n);
      break;
    }
    const LaserPoint target = LaserPoint::blank_at(mapped[j].x, mapped[j].y);
    std::size_t k = 0;
    while (k < j - i && same_place(mapped[j - 1 - k], target)) ++k;
    const std::size_t e = j - k;
    const LaserPoint& origin = e > i ? mapped[e - 1] : (!out.empty() ? out.back() : mapped[i]);
    const LaserPoint start = LaserPoint::blank_at(origin.x, origin.y);
    if (k < 2 || transition_distance(start, target) <= kMaxStepPerSample) {
      append(out, i, j);
    } else {
      append(out, i, e);
      const std::size_t travel =
          append_bounded_blanked_travel(out, start, target, pps, k - 2, kMaxStepPerSample);
      out.insert(out.end(), std::max<std::size_t>(k > travel ? k - travel : 0, 2), target);
    }
    i = j;
  }
}

}  // namespace quorvexia::engine::pipeline
