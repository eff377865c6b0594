#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_frame_test {

using quorvexia::engine::graph::test::GraphBuilder;

Frame frame_of(std::initializer_list<float> xs) {
  FrameGraph f;
  for (float x : xs) f.push_back(FrameSegment{FrameSegment::Point{x, 0.0f, 200, 100, 50}});
  return std::make_shared<const FrameGraph>(std::move(f));
}

TEST(GraphEvalFrame, OutputPassesAConnectedFrameAndNothingWithoutOne) {
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto out = b.add(kinds::Output{});
  EvalSources src;
  src.source_frames[0] = frame_of({0.25f, 0.5f});
  Evaluator ev;
  EXPECT_TRUE(ev.evaluate_with_sources(b.compile(out), src).value().empty());
  b.wire(out, "frame", input, "frame");
  EXPECT_EQ(ev.evaluate_with_sources(b.compile(out), src).value(), *frame_of({0.25f, 0.5f}));
  b.set(out, "shift_x", 0.5f);
  EXPECT_EQ(ev.evaluate_with_sources(b.compile(out), src).value(), *frame_of({0.75f, 1.0f}));
}

TEST(GraphEvalFrame, ConsumersShareOneFrame) {
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto dup = b.add(kinds::Duplicator{});
  const auto merge = b.add(kinds::Merge{});
  const auto out = b.add(kinds::Output{});
  b.wire(dup, "frame", input, "frame").set(dup, "amount", 2.0f);
  b.wire(merge, "a", dup, "frame").wire(merge, "b", dup, "frame").wire(out, "frame", merge, "frame");
  EvalSources src;
  src.source_frames[0] = frame_of({0.1f});
  Evaluator ev;
  const FrameGraph result = ev.evaluate_with_sources(b.compile(out), src).value();
  const FrameGraph& copies = **EvaluatorTestAccess::cached_frame(ev, b.pos(dup));
  ASSERT_EQ(copies.size(), 2u);
  FrameGraph twice = copies;
  twice.insert(twice.end(), copies.begin(), copies.end());
  EXPECT_EQ(result, twice);
}

TEST(GraphEvalFrame, MergeOfNothingOrOneInput) {
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto merge = b.add(kinds::Merge{});
  const auto out = b.add(kinds::Output{});
  b.wire(out, "frame", merge, "frame");
  EvalSources src;
  src.source_frames[0] = frame_of({0.3f});
  Evaluator ev;
  EXPECT_TRUE(ev.evaluate_with_sources(b.compile(out), src).value().empty());
  b.wire(merge, "b", input, "frame");
  EXPECT_EQ(ev.evaluate_with_sources(b.compile(out), src).value(), *frame_of({0.3f}));
}

TEST(GraphEvalFrame, FrameSwitchSelection) {
  struct Case {
    const char* name;
    BlendMode mode;
    float selector;
    std::optional<float> expected_x;  // none: empty frame
    bool b_evaluated;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"NaN gives nothing", BlendMode::Cut, std::numeric_limits<float>::quiet_NaN(), std::nullopt, false},
      {"infinity gives nothing", BlendMode::Fade, inf, std::nullopt, false},
      {"cut below half", BlendMode::Cut, 0.49f, 0.1f, false},
      {"cut at half", BlendMode::Cut, 0.5f, 0.9f, true},
      {"fade at 0 picks a", BlendMode::Fade, 0.0f, 0.1f, false},
      {"fade at 1 picks b", BlendMode::Fade, 1.0f, 0.9f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphBuilder b;
    const auto fa = b.add(kinds::FxInput{});
    const auto fb = b.add(kinds::Duplicator{});
    const auto fbsrc = b.add(kinds::File{});
    const auto sw = b.add(kinds::FrameSwitch{c.mode});
    const auto out = b.add(kinds::Output{});
    b.wire(fb, "frame", fbsrc, "frame");
    b.wire(sw, "a", fa, "frame").wire(sw, "b", fb, "frame").set(sw, "selector", c.selector);
    b.wire(out, "frame", sw, "frame");
    EvalSources src;
    src.source_frames[b.pos(fa)] = frame_of({0.1f});
    src.source_frames[b.pos(fbsrc)] = frame_of({0.9f});
    Evaluator ev;
    const FrameGraph r = ev.evaluate_with_sources(b.compile(out), src).value();
    if (c.expected_x) {
      EXPECT_EQ(r, *frame_of({*c.expected_x}));
    } else {
      EXPECT_TRUE(r.empty());
    }
    EXPECT_EQ(EvaluatorTestAccess::cached_frame(ev, b.pos(fb)) != nullptr, c.b_evaluated);
  }
}

TEST(GraphEvalFrame, BrightnessAndTrimPassThroughWhenTheyChangeNothing) {
  for (float level : {1.0f, 1.5f, 0.99999995f}) {
    GraphBuilder b;
    const auto input = b.add(kinds::FxInput{});
    const auto bright = b.add(kinds::Brightness{});
    const auto out = b.add(kinds::Output{});
    b.wire(bright, "frame", input, "frame")
        .set(bright, "brightness", level)
        .wire(out, "frame", bright, "frame");
    EvalSources src;
    src.source_frames[0] = frame_of({0.2f});
    Evaluator ev;
    ev.evaluate_with_sources(b.compile(out), src).value();
    EXPECT_EQ(EvaluatorTestAccess::cached_frame(ev, 1)->get(), src.source_frames[0].get()) << level;
  }
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto bright = b.add(kinds::Brightness{});
  const auto trim = b.add(kinds::TrimPath{});
  const auto out = b.add(kinds::Output{});
  b.wire(bright, "frame", input, "frame").set(bright, "brightness", 0.0f);
  b.wire(trim, "frame", bright, "frame")
      .set(trim, "start", -0.2f)
      .set(trim, "end", 1.0f)
      .set(trim, "tail_fade", 0);
  b.wire(out, "frame", trim, "frame");
  EvalSources src;
  src.source_frames[0] = frame_of({0.2f});
  Evaluator ev;
  const FrameGraph r = ev.evaluate_with_sources(b.compile(out), src).value();
  const auto& p = std::get<FrameSegment::Point>(r.at(0).value);
  EXPECT_EQ(p.r + p.g + p.b, 0);
  EXPECT_EQ(EvaluatorTestAccess::cached_frame(ev, b.pos(trim))->get(),
            EvaluatorTestAccess::cached_frame(ev, b.pos(bright))->get());
}

TEST(GraphEvalFrame, DrawWithoutSourceFrameIsEmpty) {
  GraphBuilder b;
  const auto draw = b.add(kinds::Draw{});
  const auto osc = b.add(kinds::Phasor{});
  const auto out = b.add(kinds::Output{});
  b.wire(draw, "progress", osc, "out").wire(out, "frame", draw, "frame");
  Evaluator ev;
  EXPECT_TRUE(ev.evaluate_with_sources(b.compile(out), EvalSources{}).value().empty());
  EXPECT_EQ(EvaluatorTestAccess::cached_scalar(ev, b.pos(osc), 0, 1), nullptr);  // no input read
}

TEST(GraphEvalFrame, SpectrumBarCountAndDotterColourCount) {
  for (auto [bars, expected] : std::vector<std::pair<float, std::size_t>>{
           {std::numeric_limits<float>::quiet_NaN(), 3}, {2.4f, 3}, {100.0f, 64}, {10.0f, 10}}) {
    GraphBuilder b;
    const auto osc = b.add(kinds::Oscillator{});
    const auto sb = b.add(kinds::SpectrumBars{});
    const auto out = b.add(kinds::Output{});
    b.set(sb, "bars", bars).wire(sb, "level", osc, "phase").wire(out, "frame", sb, "frame");
    Evaluator ev;
    ev.evaluate_with_sources(b.compile(out), EvalSources{}).value();
    EXPECT_NE(EvaluatorTestAccess::cached_scalar(ev, 0, 2, expected), nullptr) << bars;
  }
  for (auto [count, expected] :
       std::vector<std::pair<float, std::size_t>>{{0.0f, 1}, {500.0f, 200}, {7.5f, 8}}) {
    GraphBuilder b;
    const auto input = b.add(kinds::FxInput{});
    const auto col = b.add(kinds::Color{});
    const auto dot = b.add(kinds::Dotter{});
    const auto out = b.add(kinds::Output{});
    b.wire(dot, "frame", input, "frame").set(dot, "count", count).wire(dot, "color", col, "color");
    b.wire(out, "frame", dot, "frame");
    EvalSources src;
    src.source_frames[0] = frame_of({0.2f});
    Evaluator ev;
    ev.evaluate_with_sources(b.compile(out), src).value();
    EXPECT_NE(EvaluatorTestAccess::cached_color(ev, b.pos(col), 0, expected), nullptr) << count;
  }
}

}  // namespace graph_eval_frame_test
}  // namespace quorvexia::engine::graph
