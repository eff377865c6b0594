#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dac/resample/stream_point.hpp"

namespace quorvexia::dac {
namespace resample_test {

std::vector<XyPoint> ramp(int n, int from = 0) {
  std::vector<XyPoint> out;
  for (int i = 0; i < n; ++i)
    out.push_back({0.01f * static_cast<float>(from + i), -0.02f * static_cast<float>(from + i)});
  return out;
}

std::vector<XyPoint> push_all(PointResampler<XyPoint>& r, std::span<const XyPoint> points) {
  std::vector<XyPoint> out;
  r.push(points, [&](const XyPoint& s) { out.push_back(s); });
  return out;
}

TEST(Resampler, CountDependsOnlyOnTotalPointsAndMatchesSamplesNeeded) {
  const struct {
    std::uint32_t in, out;
    int n;
  } cases[] = {{30000, 48000, 100},  {48000, 48000, 37}, {24000, 48000, 9}, {60000, 48000, 101},
               {96000, 44100, 1000}, {1, 48000, 3},      {30000, 48000, 1}};
  for (const auto& c : cases) {
    const auto points = ramp(c.n);
    const std::uint64_t expected = (static_cast<std::uint64_t>(c.n) - 1) * c.out / c.in + 1;

    PointResampler<XyPoint> whole;
    whole.set_rates(c.in, c.out);
    EXPECT_EQ(whole.samples_needed(points.size()), expected) << c.in << "->" << c.out;
    const auto at_once = push_all(whole, points);
    EXPECT_EQ(at_once.size(), expected) << c.in << "->" << c.out;

    PointResampler<XyPoint> single;
    single.set_rates(c.in, c.out);
    std::size_t one_by_one = 0;
    for (const XyPoint& p : points) {
      const std::uint64_t needed = single.samples_needed(1);
      const auto got = push_all(single, std::span(&p, 1));
      EXPECT_EQ(got.size(), needed);
      one_by_one += got.size();
    }
    EXPECT_EQ(one_by_one, expected) << c.in << "->" << c.out;
  }
}

TEST(Resampler, SamplePositionsAndRepeatedEnds) {
  const std::vector<XyPoint> points = {{0, 0}, {1, 0}, {0.5f, 1}};
  // 30000 -> 48000: sample 1 lies at 0.625 between points 0 and 1, point 0
  // repeated as p0.
  PointResampler<XyPoint> r;
  r.set_rates(30000, 48000);
  const auto out = push_all(r, points);
  ASSERT_EQ(out.size(), 4u);  // floor(2 * 48000 / 30000) + 1
  EXPECT_EQ(out[0], points[0]);
  EXPECT_EQ(out[1], XyPoint::catmull(points[0], points[0], points[1], points[2], 0.625f));

  // 24000 -> 48000 one point at a time: the half-way sample between p0 and
  // p1 is computed when p1 is newest, so p1 stands in for p2.
  PointResampler<XyPoint> step;
  step.set_rates(24000, 48000);
  EXPECT_EQ(push_all(step, std::span(&points[0], 1)), std::vector<XyPoint>{points[0]});
  const auto second = push_all(step, std::span(&points[1], 1));
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0], XyPoint::catmull(points[0], points[0], points[1], points[1], 0.5f));
  EXPECT_EQ(second[1], points[1]);
  // Batched, p2 was already there.
  PointResampler<XyPoint> batch;
  batch.set_rates(24000, 48000);
  const auto all = push_all(batch, points);
  EXPECT_EQ(all[1], XyPoint::catmull(points[0], points[0], points[1], points[2], 0.5f));
}

TEST(Resampler, EqualRatesGiveThePointsAndARateChangeStartsAfresh) {
  PointResampler<StreamPoint> r;
  r.set_rates(48000, 48000);
  const std::vector<StreamPoint> in = {{0.5f, -0.25f, 1, 0.5f, 0, 1}, {2, -3, 2, -1, 0.25f, 0.75f}};
  std::vector<StreamPoint> out;
  r.push(std::span<const StreamPoint>(in), [&](const StreamPoint& s) { out.push_back(s); });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], (StreamPoint{1, -1, 1, 0, 0.25f, 0.75f}));  // clamped by the point type

  r.set_rates(30000, 48000);
  EXPECT_EQ(r.samples_needed(1), 1u);  // a new curve from index 0
  out.clear();
  r.push(std::span<const StreamPoint>(&in[0], 1), [&](const StreamPoint& s) { out.push_back(s); });
  EXPECT_EQ(out, std::vector<StreamPoint>{in[0]});
  r.set_rates(30000, 48000);           // unchanged: the curve goes on
  EXPECT_EQ(r.samples_needed(1), 1u);  // floor(1 * 48000 / 30000) + 1 - 1
}

TEST(Resampler, OvershootIsClampedForStreamPointsOnly) {
  // A sharp corner overshoots with Catmull-Rom.
  const std::vector<StreamPoint> corner = {{-1, -1, 0, 0, 0, 0},
                                           {1, 1, 1, 1, 1, 1},
                                           {1, 1, 1, 1, 1, 1},
                                           {-1, -1, 0, 0, 0, 0},
                                           {-1, -1, 0, 0, 0, 0}};
  PointResampler<StreamPoint> r;
  r.set_rates(1000, 7000);
  bool any_extreme = false;
  r.push(std::span<const StreamPoint>(corner), [&](const StreamPoint& s) {
    EXPECT_GE(s.x, -1.0f);
    EXPECT_LE(s.x, 1.0f);
    for (float c : {s.r, s.g, s.b, s.intensity}) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LE(c, 1.0f);
    }
    any_extreme = any_extreme || s.x == 1.0f;
  });
  EXPECT_TRUE(any_extreme);
  const float raw = catmull_rom(-1, 1, 1, -1, 0.5f);
  EXPECT_GT(raw, 1.0f);  // what the bare position keeps
  EXPECT_EQ(XyPoint::catmull({-1, 0}, {1, 0}, {1, 0}, {-1, 0}, 0.5f).x, raw);
}

TEST(Resampler, LongStreamKeepsTheHistoryShort) {
  // Decimating and interpolating over many batches: the counts stay exact
  // and the curve continues at batch joins (a ramp stays a ramp).
  PointResampler<XyPoint> r;
  r.set_rates(30000, 48000);
  std::uint64_t total = 0;
  XyPoint previous{-1, 1};
  for (int batch = 0; batch < 200; ++batch) {
    const auto points = ramp(37, batch * 37);
    const auto out = push_all(r, points);
    for (const XyPoint& s : out) {
      EXPECT_GE(s.x, previous.x - 1e-6f);
      previous = s;
    }
    total += out.size();
    EXPECT_LE(r.history_size(), 3u);  // the one point before the next segment and what follows
  }
  EXPECT_EQ(total, (200u * 37 - 1) * 48000 / 30000 + 1);
}

TEST(ResamplerDeathTest, ZeroRateStopsTheProgram) {
  PointResampler<XyPoint> r;
  EXPECT_DEATH(r.set_rates(30000, 0), "resampler rates must be nonzero");
}

}  // namespace resample_test
}  // namespace quorvexia::dac
