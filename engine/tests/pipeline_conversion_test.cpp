#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "engine/frame/path_order.hpp"
#include "engine/pipeline/output/conversion/conversion.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_conversion_test {

using laser_profile::LaserProfile;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

laser::Laser identity_laser() {
  laser::Laser l;
  l.corners = LaserCorners{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  return l;
}

FrameSegment dot(float x, float y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return FrameSegment{FrameSegment::Point{x, y, r, g, b}};
}

FrameSegment stroke(std::initializer_list<std::array<float, 2>> pts, std::uint8_t c = 255) {
  Stroke s;
  for (auto [x, y] : pts) s.points.push_back(PathPoint{x, y, 0, c, c, c});
  return FrameSegment{std::move(s)};
}

laser::LaserFrame convert(const FrameGraph& frame, const laser::Laser& laser,
                          const LaserProfile* profile = nullptr, float brightness = 1.0f) {
  ScannerScratch scratch;
  const LaserProfile& p = profile ? *profile : laser_profile::default_laser_profile();
  return convert_frame_graph_for_laser_with_state(frame, laser, profile, TransitionSettings::from_profile(p),
                                                  scratch, brightness);
}

std::size_t lit_count(const laser::LaserFrame& f) {
  return static_cast<std::size_t>(std::count_if(f.points->begin(), f.points->end(),
                                                [](const LaserPoint& p) { return p.intensity != 0; }));
}

TEST(FrameConversion, EmptyFrameIsBlank) {
  const laser::LaserFrame f = convert({}, identity_laser());
  ASSERT_EQ(f.size(), 100u);
  EXPECT_EQ(f.pps, 30000u);
  for (const LaserPoint& p : *f.points) EXPECT_EQ(p, LaserPoint{});
}

TEST(FrameConversion, DotsAreHeldByBrightness) {
  const laser::LaserFrame white = convert({dot(0.2f, 0.3f, 255, 255, 255)}, identity_laser());
  ASSERT_EQ(white.size(), 100u);  // padded
  EXPECT_EQ(white.unpadded_len, 4u);
  const LaserPoint& held = (*white.points)[3];
  EXPECT_NEAR(held.x, 0.2f, 1e-6f);
  EXPECT_NEAR(held.y, 0.3f, 1e-6f);
  EXPECT_EQ(held.r, 65535);
  EXPECT_EQ(held.intensity, 65535);
  EXPECT_TRUE((*white.points)[4].is_blank());
  EXPECT_EQ(convert({dot(0.2f, 0.3f, 64, 0, 0)}, identity_laser()).unpadded_len, 2u);
  // A black dot is dropped: the frame is blank.
  const laser::LaserFrame black = convert({dot(0.2f, 0.3f, 0, 0, 0)}, identity_laser());
  EXPECT_FALSE(black.unpadded_len);
  EXPECT_EQ(lit_count(black), 0u);
}

TEST(FrameConversion, SingleAuthoredRunIsNotPadded) {
  FrameSegment::Authored run;
  for (int i = 0; i < 3; ++i)
    run.points.push_back(AuthoredPoint{0.01f * static_cast<float>(i), 0, 255, 0, 0, false});
  EXPECT_EQ(convert({FrameSegment{run}}, identity_laser()).size(), 3u);
  // Next to another segment it is padded like any frame. The dot starts on
  // the run's last spot in its colour: no transition, and the run's last
  // point is not drawn twice (2 + 4 points before padding).
  const laser::LaserFrame joined = convert({FrameSegment{run}, dot(0.0205f, 0, 255, 0, 0)}, identity_laser());
  EXPECT_EQ(joined.size(), 100u);
  EXPECT_EQ(joined.unpadded_len, 6u);
}

TEST(FrameConversion, NoProfileMeansLinearColour) {
  const FrameGraph frame{stroke({{-0.5f, 0}, {0.5f, 0}}, 128)};
  const laser::LaserFrame linear = convert(frame, identity_laser());
  LaserProfile flat_speed = laser_profile::default_laser_profile();
  flat_speed.velocity_brightness_compensation = 0.0f;
  const laser::LaserFrame gamma = convert(frame, identity_laser(), &flat_speed);
  const LaserPoint& mid_gamma = (*gamma.points)[gamma.size() / 2];
  EXPECT_EQ(mid_gamma.r,
            static_cast<std::uint16_t>(std::round(std::pow(128.0f * 257 / 65535, 2.2f) * 65535)));
  // Without a profile the default compensation still dims slow samples, but
  // a cruising sample keeps its linear level.
  std::uint16_t brightest = 0;
  for (const LaserPoint& p : *linear.points) brightest = std::max(brightest, p.r);
  EXPECT_EQ(brightest, 128 * 257);
}

TEST(FrameConversion, VelocityCompensation) {
  LaserProfile p = laser_profile::default_laser_profile();
  p.velocity_brightness_compensation = 0.0f;
  const FrameGraph frame{stroke({{-0.5f, 0}, {0.5f, 0}})};
  const laser::LaserFrame full = convert(frame, identity_laser(), &p);
  for (const LaserPoint& q : *full.points) {
    if (q.intensity) {
      EXPECT_EQ(q.r, 65535);
    }
  }
  p.velocity_brightness_compensation = 1.0f;
  const laser::LaserFrame dimmed = convert(frame, identity_laser(), &p);
  EXPECT_LT((*dimmed.points)[1].r, 65535);  // slow near the start
}

TEST(FrameConversion, CoincidingPathsJoinWithoutTransition) {
  LaserProfile p = laser_profile::default_laser_profile();
  p.optimize_path_order = false;
  const FrameGraph joined{stroke({{-0.5f, 0}, {0, 0}}), stroke({{0.0005f, 0}, {0.5f, 0.2f}})};
  const FrameGraph apart{stroke({{-0.5f, 0}, {0, 0}}), stroke({{0.2f, 0}, {0.5f, 0.2f}})};
  auto blanked = [](const laser::LaserFrame& f, std::size_t upto) {
    return std::count_if(f.points->begin(),
                         f.points->begin() + static_cast<std::ptrdiff_t>(std::min(upto, f.size())),
                         [](const LaserPoint& q) { return q.intensity == 0; });
  };
  const laser::LaserFrame j = convert(joined, identity_laser(), &p);
  const laser::LaserFrame a = convert(apart, identity_laser(), &p);
  ASSERT_TRUE(j.unpadded_len || j.size() > 100);
  EXPECT_EQ(blanked(j, j.unpadded_len.value_or(j.size())), 0);
  EXPECT_GT(blanked(a, a.unpadded_len.value_or(a.size())), 20);
}

TEST(FrameConversion, StrokeOutsideTheSquareIsCutEvenOnIdentity) {
  const laser::LaserFrame f =
      convert({stroke({{-0.5f, 0}, {1.5f, 0}, {0.5f, 0.5f}, {0.6f, 0.5f}})}, identity_laser());
  for (const LaserPoint& p : *f.points) {
    EXPECT_LE(p.x, 1.0f);
    EXPECT_NE(p.x, 1.5f);
  }
}

TEST(FrameConversion, DarkFramesTryCyclicOrders) {
  // Ten scattered dots: most of the looped frame is blanked travel.
  FrameGraph frame;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-0.9f, 0.9f);
  for (int i = 0; i < 10; ++i) frame.push_back(dot(pos(rng), pos(rng), 255, 255, 255));
  LaserProfile p = laser_profile::default_laser_profile();
  const laser::LaserFrame best = convert(frame, identity_laser(), &p);
  const auto [dark, total] = cyclic_blanking_counts(*best.points, TransitionSettings::from_profile(p));
  EXPECT_GT(4 * dark, total);
  // The result is never worse than the frame as first emitted.
  ScannerScratch scratch;
  PathFrame dots;
  for (const FrameSegment& s : frame) {
    const auto& d = std::get<FrameSegment::Point>(s.value);
    dots.push_back(Stroke{{PathPoint{d.x, d.y, 0, 255, 255, 255}}});
  }
  const RoutedPaths routed = route_paths_respecting_input_order(dots, true, true);
  const PreparedSegment first{PreparedSegment::Paths{routed.strokes}};
  const laser::LaserFrame emitted = emit_prepared_segments(
      std::span(&first, 1), identity_laser(), &p, TransitionSettings::from_profile(p), 1.0f, scratch, false);
  const auto [d0, t0] = cyclic_blanking_counts(*emitted.points, TransitionSettings::from_profile(p));
  EXPECT_LE(static_cast<double>(dark) / total, static_cast<double>(d0) / t0);
}

TEST(PathGeometry, DimsOnceAndKeepsAuthoredOrder) {
  const laser_profile::LaserProfile& p = laser_profile::default_laser_profile();
  const FrameGraph frame{stroke({{-0.5f, 0}, {0.5f, 0}}), dot(0.2f, 0.2f, 255, 0, 0)};
  const PathFrame out = prepare_path_geometry_for_laser(frame, identity_laser(), p, 0.5f);
  ASSERT_EQ(out.size(), 2u);
  for (const Stroke& s : out) {
    for (const PathPoint& q : s.points) EXPECT_EQ(q.r, 128);
  }
  FrameSegment::Authored run{{AuthoredPoint{0, 0, 10, 10, 10, false},
                              AuthoredPoint{0.1f, 0, 10, 10, 10, true},
                              AuthoredPoint{0.2f, 0, 10, 10, 10, false}}};
  EXPECT_EQ(prepare_path_geometry_for_laser(FrameGraph{FrameSegment{run}}, identity_laser(), p, 1.0f).size(),
            2u);
  EXPECT_TRUE(prepare_path_geometry_for_laser({}, identity_laser(), p, 1.0f).empty());
}

TEST(PostprocessFrameGraph, SplitsOnlyWhenOn) {
  Stroke s;
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t c = i >= 5 && i < 15 ? 0 : 255;
    s.points.push_back(PathPoint{0.01f * static_cast<float>(i), 0, 0, c, c, c});
  }
  const FrameGraph frame{FrameSegment{s}, dot(0, 0, 1, 1, 1), FrameSegment{s}};
  EXPECT_EQ(postprocess_frame_graph(frame, DarkRunSplitting{}), frame);
  const FrameGraph split = postprocess_frame_graph(frame, DarkRunSplitting{DarkRunSplitting::On{8}});
  ASSERT_EQ(split.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<FrameSegment::Point>(split[2].value));
}

// Random frames, with coordinates that are not finite among them, on lasers
// of every mapping kind: every point is finite and inside the square, and
// (without blind zones) an authored run's blanked travel never moves more
// than 0.125 per sample.
TEST(FrameConversion, PropertyOutputIsAlwaysDrawable) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> unit(-1.3f, 1.3f);
  std::uniform_int_distribution<int> byte(0, 255);
  auto coordinate = [&] {
    switch (std::uniform_int_distribution<int>(0, 30)(rng)) {
      case 0:
        return kNan;
      case 1:
        return kInf;
      case 2:
        return -kInf;
      default:
        return unit(rng);
    }
  };
  std::vector<laser::Laser> lasers(4);
  lasers[1] = identity_laser();
  lasers[2].perspective_correction = true;
  lasers[2].corners = LaserCorners{{0.1f, 0.0f}, {0.9f, 0.2f}, {0.0f, 1.0f}, {1.0f, 0.8f}};
  lasers[3].blind_zones.push_back(
      laser::BlindZone{1, LaserCorners{{0.3f, 0.3f}, {0.6f, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.6f}}, 1.0f});
  lasers[3].blind_zones.push_back(
      laser::BlindZone{2, LaserCorners{{0.5f, 0.5f}, {0.9f, 0.5f}, {0.5f, 0.9f}, {0.9f, 0.9f}}, 0.5f});

  ScannerScratch scratch;
  for (int round = 0; round < 60; ++round) {
    FrameGraph frame;
    const int segments = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int s = 0; s < segments; ++s) {
      const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
      if (kind == 0) {
        Stroke st;
        const int n = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int i = 0; i < n; ++i) {
          const auto c = static_cast<std::uint8_t>(byte(rng) < 60 ? 0 : byte(rng));
          st.points.push_back(
              PathPoint{coordinate(), coordinate(), 0, c, c, static_cast<std::uint8_t>(byte(rng))});
        }
        if (n > 3 && byte(rng) < 128) st.points.back() = st.points.front();
        frame.push_back(FrameSegment{std::move(st)});
      } else if (kind == 1) {
        frame.push_back(dot(coordinate(), coordinate(), static_cast<std::uint8_t>(byte(rng)), 0, 255));
      } else {
        // Authored the way laser show files are: lit points close together,
        // blanked moves that settle at least two points at their target,
        // unplaceable points only among the lit ones.
        FrameSegment::Authored run;
        const int n = std::uniform_int_distribution<int>(1, 30)(rng);
        std::uniform_real_distribution<float> step(-0.05f, 0.05f);
        float x = std::clamp(unit(rng), -1.0f, 1.0f);
        float y = std::clamp(unit(rng), -1.0f, 1.0f);
        for (int i = 0; i < n; ++i) {
          if (byte(rng) < 60) {
            x = std::clamp(unit(rng), -1.0f, 1.0f);
            y = std::clamp(unit(rng), -1.0f, 1.0f);
            const int settle = std::uniform_int_distribution<int>(2, 5)(rng);
            for (int k = 0; k < settle; ++k) run.points.push_back(AuthoredPoint{x, y, 0, 0, 0, true});
            run.points.push_back(AuthoredPoint{x, y, 255, 255, 255, false});
            continue;
          } else if (byte(rng) < 10) {
            const float bad[] = {kNan, kInf, -kInf};
            run.points.push_back(AuthoredPoint{bad[byte(rng) % 3], y, 255, 0, 0, false});
            continue;
          }
          x = std::clamp(x + step(rng), -1.0f, 1.0f);
          y = std::clamp(y + step(rng), -1.0f, 1.0f);
          run.points.push_back(AuthoredPoint{x, y, 255, 255, 255, false});
        }
        frame.push_back(FrameSegment{std::move(run)});
      }
    }
    const float brightness = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
    for (const laser::Laser& laser : lasers) {
      const laser::LaserFrame f = convert_frame_graph_for_laser_with_state(
          frame, laser, nullptr, TransitionSettings{}, scratch, brightness);
      for (const LaserPoint& p : *f.points) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << round;
        ASSERT_LE(std::fabs(p.x), 1.0f);
        ASSERT_LE(std::fabs(p.y), 1.0f);
      }
      // A fully blind zone can swallow the lit point a blanked move aims at;
      // the move is then left as its author made it.
      if (!laser.blind_zones.empty()) continue;
      for (const FrameSegment& s : frame) {
        const auto* run = std::get_if<FrameSegment::Authored>(&s.value);
        if (!run) continue;
        const laser::LaserFrame a =
            convert_authored_frame_for_laser_with_state(run->points, laser, nullptr, 30000, 1.0f);
        for (std::size_t i = 1; i < a.size(); ++i) {
          const LaserPoint& p = (*a.points)[i - 1];
          const LaserPoint& q = (*a.points)[i];
          if (!q.is_blank()) continue;
          EXPECT_LE(std::max(std::fabs(q.x - p.x), std::fabs(q.y - p.y)), 0.125f + 1e-5f)
              << round << " " << i;
        }
      }
    }
  }
}

}  // namespace pipeline_conversion_test
}  // namespace quorvexia::engine::pipeline
