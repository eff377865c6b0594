#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/color.hpp"
#include "engine/graph/ops/channels.hpp"
#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_channels_test {

using quorvexia::engine::graph::test::GraphBuilder;

constexpr float kEps = 1e-6f;

// The three outputs of a lone polar node with the given input defaults
// (none: the kind's own defaults), read at ports 0, 1 and 2.
std::array<float, 3> polar_node(NodeKind kind, const std::vector<std::pair<const char*, float>>& inputs) {
  GraphBuilder b;
  const auto node = b.add(std::move(kind));
  const auto out = b.add(kinds::Output{});
  for (const auto& [key, v] : inputs) b.set(node, key, v);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  std::array<float, 3> r{};
  for (std::size_t p = 0; p < 3; ++p) {
    const Scalar s = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, b.pos(node), p, 3);
    EXPECT_TRUE(std::holds_alternative<Scalar::Uniform>(s.value)) << "port " << p;
    EXPECT_EQ(s.count(), 3u);
    r[p] = s.first();
  }
  return r;
}

TEST(GraphEvalChannels, PolarConversionsOfUniformInputs) {
  struct Case {
    const char* name;
    NodeKind kind;
    std::vector<std::pair<const char*, float>> inputs;
    std::array<float, 3> expected;
  };
  const std::vector<Case> cases = {
      {"from polar defaults lie on +x", kinds::FromPolar{}, {}, {1.0f, 0.0f, 0.0f}},
      {"from polar elevation 0 is +z",
       kinds::FromPolar{},
       {{"r", 0.5f}, {"phase", 0.3f}, {"elevation", 0.0f}},
       {0.0f, 0.0f, 0.5f}},
      {"from polar half turn is -z",
       kinds::FromPolar{},
       {{"r", 2.0f}, {"elevation", 0.5f}},
       {0.0f, 0.0f, -2.0f}},
      {"from polar quarter phase is +y", kinds::FromPolar{}, {{"phase", 0.25f}}, {0.0f, 1.0f, 0.0f}},
      {"from polar negative radius mirrors", kinds::FromPolar{}, {{"r", -1.0f}}, {-1.0f, 0.0f, 0.0f}},
      {"to polar of -y", kinds::ToPolar{}, {{"y", -1.0f}}, {1.0f, 0.75f, 0.25f}},
      {"to polar of the origin", kinds::ToPolar{}, {}, {0.0f, 0.0f, 0.0f}},
      {"to polar of -z", kinds::ToPolar{}, {{"z", -2.0f}}, {2.0f, 0.0f, 0.5f}},
      {"to polar of -x", kinds::ToPolar{}, {{"x", -1.0f}}, {1.0f, 0.5f, 0.25f}},
      {"to polar of (3, 4, 0)", kinds::ToPolar{}, {{"x", 3.0f}, {"y", 4.0f}}, {5.0f, 0.14758362f, 0.25f}},
      // A hair below the +x axis: the turn would round up to exactly 1.
      {"to polar stays below one turn", kinds::ToPolar{}, {{"x", 1.0f}, {"y", -1e-9f}}, {1.0f, 0.0f, 0.25f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<float, 3> got = polar_node(c.kind, c.inputs);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.expected[k], kEps) << "output " << k;
    if (c.kind.ordinal() == NodeKind(kinds::ToPolar{}).ordinal()) {
      EXPECT_GE(got[1], 0.0f);
      EXPECT_LT(got[1], 1.0f);
    }
  }
}

TEST(GraphEvalChannels, ToPolarUndoesFromPolar) {
  for (float phase : {0.0f, 0.1f, 0.45f, 0.6f, 0.99f}) {
    for (float elevation : {0.05f, 0.25f, 0.4f}) {
      SCOPED_TRACE(::testing::Message() << "phase " << phase << " elevation " << elevation);
      const std::array<float, 3> p = from_polar(1.5f, phase, elevation);
      const std::array<float, 3> back = to_polar(p[0], p[1], p[2]);
      EXPECT_NEAR(back[0], 1.5f, 1e-5f);
      EXPECT_NEAR(back[1], phase, 1e-5f);
      EXPECT_NEAR(back[2], elevation, 1e-5f);
    }
  }
}

TEST(GraphEvalChannels, OneRequestCachesAllThreeOutputsAndOtherPortsReadTheThird) {
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{clip::WaveformType::Saw});
  const auto polar = b.add(kinds::FromPolar{});
  const auto out = b.add(kinds::Output{});
  b.wire(polar, "phase", osc, "phase").set(polar, "r", 2.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  const EvalSources src;
  const std::size_t n = 5;
  const Scalar x = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(polar), 0, n);
  for (std::size_t p = 0; p < 3; ++p)
    ASSERT_NE(EvaluatorTestAccess::cached_scalar(ev, b.pos(polar), p, n), nullptr) << "port " << p;
  EXPECT_EQ(EvaluatorTestAccess::cached_scalar(ev, b.pos(polar), 0, 1), nullptr);

  const Scalar phase = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(osc), 2, n);
  const Scalar y = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(polar), 1, n);
  const Scalar z = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(polar), 7, n);
  ASSERT_TRUE(x.is_varying());
  ASSERT_TRUE(y.is_varying());
  ASSERT_TRUE(z.is_varying());
  ASSERT_EQ(x.count(), n);
  // Later requests are served from the cache: the same values, not a copy.
  const auto shares_cached = [&](const Scalar& v, std::size_t port) {
    return std::get<Scalar::Varying>(v.value).values.same_allocation(
        std::get<Scalar::Varying>(EvaluatorTestAccess::cached_scalar(ev, b.pos(polar), port, n)->value)
            .values);
  };
  EXPECT_TRUE(shares_cached(x, 0));
  EXPECT_TRUE(shares_cached(y, 1));
  EXPECT_TRUE(shares_cached(z, 2));
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const float theta = 6.2831855f * phase.at(i);
    EXPECT_NEAR(x.at(i), 2.0f * std::cos(theta), 1e-5f);
    EXPECT_NEAR(y.at(i), 2.0f * std::sin(theta), 1e-5f);
    EXPECT_NEAR(z.at(i), 0.0f, 1e-5f);
  }
}

TEST(GraphEvalChannels, PreciseInputsGiveSinglePrecisionResults) {
  GraphBuilder b;
  const auto bpm = b.add(kinds::Bpm{});
  const auto polar = b.add(kinds::ToPolar{});
  const auto out = b.add(kinds::Output{});
  b.wire(polar, "x", bpm, "beat_position");
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvalSources src;
  src.beat_position = 16777217.0;  // not representable in 32 bits
  const Scalar r = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(polar), 0, 2);
  ASSERT_TRUE(std::holds_alternative<Scalar::Uniform>(r.value));
  EXPECT_EQ(r.first(), 16777216.0f);
}

TEST(GraphEvalChannels, ToChannelsRgbOfUnwiredUniformAndPerPointColours) {
  GraphBuilder b;
  const auto unwired = b.add(kinds::ToChannelsRgb{});
  const auto flat = b.add(kinds::Color{ColorSpace::Rgb});
  const auto split_flat = b.add(kinds::ToChannelsRgb{});
  const auto osc = b.add(kinds::Oscillator{clip::WaveformType::Saw});
  const auto ramp = b.add(kinds::Color{ColorSpace::Rgb});
  const auto split_ramp = b.add(kinds::ToChannelsRgb{});
  const auto out = b.add(kinds::Output{});
  b.set(flat, "channel_0", 0.25f).set(flat, "channel_1", 0.5f).set(flat, "channel_2", 1.5f);
  b.wire(split_flat, "color", flat, "color");
  b.wire(ramp, "channel_1", osc, "phase").set(ramp, "channel_0", 0.75f).set(ramp, "channel_2", 0.125f);
  b.wire(split_ramp, "color", ramp, "color");
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  const EvalSources src;
  const std::size_t n = 4;

  struct Case {
    const char* name;
    std::uint64_t node;
    std::array<float, 3> expected;
  };
  for (const Case& c : {Case{"unwired is black", unwired, {0.0f, 0.0f, 0.0f}},
                        Case{"uniform colour", split_flat, {0.25f, 0.5f, 1.5f}}}) {
    SCOPED_TRACE(c.name);
    for (std::size_t p = 0; p < 3; ++p) {
      const Scalar s = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(c.node), p, n);
      ASSERT_TRUE(std::holds_alternative<Scalar::Uniform>(s.value));
      EXPECT_EQ(s.count(), n);
      EXPECT_EQ(s.first(), c.expected[p]);
    }
  }

  const Scalar phase = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(osc), 2, n);
  const Scalar r = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(split_ramp), 0, n);
  const Scalar g = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(split_ramp), 1, n);
  const Scalar bl = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(split_ramp), 2, n);
  ASSERT_TRUE(r.is_varying() && g.is_varying() && bl.is_varying());
  ASSERT_EQ(g.count(), n);
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(r.at(i), 0.75f);
    EXPECT_EQ(g.at(i), phase.at(i));
    EXPECT_EQ(bl.at(i), 0.125f);
  }
}

TEST(GraphEvalChannels, SplitRgbExtendsShortListsWithTheLastEntry) {
  const std::vector<RgbF> two = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
  struct Case {
    const char* name;
    std::vector<RgbF> colours;
    std::array<RgbF, 4> expected;
  };
  const RgbF black{};
  const std::vector<Case> cases = {
      {"two entries over four points", two, {two[0], two[1], two[1], two[1]}},
      {"no entries is black", {}, {black, black, black, black}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> r(4, -1.0f), g(4, -1.0f), b(4, -1.0f);
    split_rgb(c.colours, r, g, b);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((RgbF{r[i], g[i], b[i]}), c.expected[i]) << "point " << i;
  }
}

TEST(GraphEvalChannels, HsvPointsGiveTheBitsOfTheColourConversionPerPoint) {
  // Hues in turns (times 360) across many sectors and both signs, beyond
  // the 32-bit range and not finite; saturations and values out of range.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> hue{0.0f,         -0.0f, 1.0f / 6.0f, 0.5f,    0.99999994f, 1.0f,  -0.25f,
                         -1.0f / 6.0f, 7.3f,  -123.456f,   6e6f,    -6e6f,       1e30f, -1e30f,
                         nan,          inf,   -inf,        0.0833f, 2.0f / 3.0f};
  std::vector<float> sat, val;
  for (std::size_t i = 0; i < 200; ++i) {
    const float f = static_cast<float>(i);
    if (i >= 19) hue.push_back(-3.0f + 0.0371f * f);
    sat.push_back(i % 17 == 3 ? -0.5f : i % 13 == 5 ? 1.5f : i % 29 == 7 ? nan : 0.005f * f);
    val.push_back(i % 11 == 4 ? 2.0f : i % 23 == 9 ? -0.0f : 1.0f - 0.004f * f);
  }
  const std::size_t n = hue.size();
  const auto expected = [&](PointValues h, PointValues s, PointValues v) {
    std::vector<RgbF> out(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Rgb8 c = hsv_to_rgb(h.at(i) * 360.0f, s.at(i), v.at(i));
      out[i] = RgbF{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                    static_cast<float>(c.b) / 255.0f};
    }
    return out;
  };
  const float one_sat = 0.7f, one_val = 0.9f, one_hue = 0.4f;
  const std::vector<float> short_sat(sat.begin(), sat.begin() + 5);  // repeats its last entry
  const PointValues hues(hue), sats(sat), vals(val), short_sats(short_sat);
  const PointValues a_hue{{&one_hue, 1}}, a_sat{{&one_sat, 1}}, a_val{{&one_val, 1}};
  const struct {
    PointValues h, s, v;
  } cases[] = {{hues, sats, vals},   {hues, a_sat, a_val},     {hues, a_sat, vals},
               {a_hue, sats, a_val}, {hues, short_sats, vals}, {a_hue, a_sat, a_val}};
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    std::vector<RgbF> out(n, RgbF{-1.0f, -1.0f, -1.0f});
    hsv_to_unit_rgb(cases[c].h, 360.0f, cases[c].s, cases[c].v, out);
    const std::vector<RgbF> want = expected(cases[c].h, cases[c].s, cases[c].v);
    for (std::size_t i = 0; i < n; ++i) {
      for (auto [got, wanted] :
           {std::pair{out[i].r, want[i].r}, std::pair{out[i].g, want[i].g}, std::pair{out[i].b, want[i].b}}) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(wanted))
            << "case " << c << " point " << i;
      }
    }
  }
}

TEST(GraphEvalChannels, ColourLoopThroughToChannelsReadsBlackAtReEntry) {
  GraphBuilder b;
  const auto col = b.add(kinds::Color{ColorSpace::Rgb});
  const auto split = b.add(kinds::ToChannelsRgb{});
  const auto out = b.add(kinds::Output{});
  // The colour's red channel comes back from its own split.
  b.wire(split, "color", col, "color").wire(col, "channel_0", split, "r");
  b.set(col, "channel_1", 0.5f).set(col, "channel_2", 0.25f);
  const CompiledGraph cg = b.compile(out);
  const EvalSources src;

  // Entered at the split: the colour reads red 0 from the split in progress.
  {
    Evaluator ev;
    const Scalar g = EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(split), 1, 1);
    EXPECT_EQ(g.first(), 0.5f);
    EXPECT_EQ(EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(split), 0, 1).first(), 0.0f);
    EXPECT_EQ(EvaluatorTestAccess::eval_scalar(ev, cg, src, b.pos(split), 2, 1).first(), 0.25f);
  }
  // Entered at the colour: the split sees the colour in progress as black,
  // and its outputs keep what it saw; the colour itself is not black.
  {
    Evaluator ev;
    const Color c = EvaluatorTestAccess::eval_color(ev, cg, src, b.pos(col), 0, 1);
    EXPECT_EQ(c.at(0), (RgbF{0.0f, 0.5f, 0.25f}));
    for (std::size_t p = 0; p < 3; ++p) {
      const Scalar* cached = EvaluatorTestAccess::cached_scalar(ev, b.pos(split), p, 1);
      ASSERT_NE(cached, nullptr);
      EXPECT_EQ(cached->first(), 0.0f) << "port " << p;
    }
  }
}

}  // namespace graph_eval_channels_test
}  // namespace quorvexia::engine::graph
