#include <gtest/gtest.h>

#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_color_test {

using quorvexia::engine::graph::test::GraphBuilder;

RgbF colour_of(ColorSpace space, float c0, float c1, float c2) {
  GraphBuilder b;
  const auto col = b.add(kinds::Color{space});
  const auto out = b.add(kinds::Output{});
  b.set(col, "channel_0", c0).set(col, "channel_1", c1).set(col, "channel_2", c2);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvaluatorTestAccess::size_for(ev, cg);
  const Color c = EvaluatorTestAccess::eval_color(ev, cg, EvalSources{}, 0, 0, 4);
  EXPECT_FALSE(c.is_varying());
  EXPECT_EQ(c.count(), 4u);
  return c.at(0);
}

TEST(GraphEvalColor, ConversionsByColourSpace) {
  struct Case {
    const char* name;
    ColorSpace space;
    float c0, c1, c2;
    RgbF expected;
  };
  const std::vector<Case> cases = {
      {"rgb passes through", ColorSpace::Rgb, 1.2f, -0.5f, 0.5f, {1.2f, -0.5f, 0.5f}},
      {"hsv red", ColorSpace::Hsv, 0.0f, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f}},
      {"hsv cyan", ColorSpace::Hsv, 0.5f, 1.0f, 1.0f, {0.0f, 1.0f, 1.0f}},
      {"hsv negative hue", ColorSpace::Hsv, -0.25f, 1.0f, 1.0f, {128.0f / 255.0f, 0.0f, 1.0f}},
      {"hsv grey", ColorSpace::Hsv, 0.3f, 0.0f, 0.5f, {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f}},
      {"hsl defaults red", ColorSpace::Hsl, 1.0f, 1.0f, 0.5f, {1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colour_of(c.space, c.c0, c.c1, c.c2), c.expected);
  }
}

TEST(GraphEvalColor, PerPointChannelGivesOneColourPerPointOncePerCount) {
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{clip::WaveformType::Saw});
  const auto col = b.add(kinds::Color{ColorSpace::Rgb});
  const auto out = b.add(kinds::Output{});
  b.wire(col, "channel_0", osc, "phase").set(col, "channel_1", 0.25f).set(col, "channel_2", 0.5f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvaluatorTestAccess::size_for(ev, cg);
  const Color c = EvaluatorTestAccess::eval_color(ev, cg, EvalSources{}, b.pos(col), 0, 5);
  ASSERT_TRUE(c.is_varying());
  ASSERT_EQ(c.count(), 5u);
  const Scalar phase = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, b.pos(osc), 2, 5);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(c.at(i), (RgbF{phase.at(i), 0.25f, 0.5f}));
  // Another count is another evaluation; the same count shares the list.
  EXPECT_EQ(EvaluatorTestAccess::eval_color(ev, cg, EvalSources{}, b.pos(col), 0, 1).count(), 1u);
  const Color again = EvaluatorTestAccess::eval_color(ev, cg, EvalSources{}, b.pos(col), 0, 5);
  EXPECT_EQ(std::get<Color::Varying>(again.value).values, std::get<Color::Varying>(c.value).values);
}

TEST(GraphEvalColor, NonColourNodesAndCyclesGiveBlack) {
  GraphBuilder b;
  const auto add = b.add(kinds::Add{});
  const auto col = b.add(kinds::Color{ColorSpace::Rgb});
  const auto split = b.add(kinds::ToChannelsRgb{});
  const auto out = b.add(kinds::Output{});
  b.set(add, "a", 1.0f);
  // The colour's red channel comes back from its own colour.
  b.wire(split, "color", col, "color").wire(col, "channel_0", split, "r").set(col, "channel_1", 1.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvaluatorTestAccess::size_for(ev, cg);
  EXPECT_EQ(EvaluatorTestAccess::eval_color(ev, cg, EvalSources{}, b.pos(add), 0, 3).at(0), RgbF{});
  const Color c = EvaluatorTestAccess::eval_color(ev, cg, EvalSources{}, b.pos(col), 0, 1);
  EXPECT_EQ(c.at(0).g, 1.0f);
}

}  // namespace graph_eval_color_test
}  // namespace quorvexia::engine::graph
