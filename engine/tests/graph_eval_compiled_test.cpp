#include <gtest/gtest.h>

#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_compiled_test {

using quorvexia::engine::graph::test::GraphBuilder;

TEST(GraphEvalCompiled, ResolvesWiresToPositionsAndKeepsDefaults) {
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{});
  const auto add = b.add(kinds::Add{});
  const auto out = b.add(kinds::Output{});
  b.wire(add, "b", osc, "quadrature").set(add, "b", 7.0f).set(add, "a", 2.5f);
  b.node(add).inputs.erase("a");  // falls back to the kind's default
  const CompiledGraph cg = b.compile(out);

  ASSERT_EQ(cg.nodes.size(), 3u);
  EXPECT_EQ(cg.output_index, 2u);
  const CompiledNode& n = cg.nodes[1];
  EXPECT_EQ(n.stable_id, add);
  ASSERT_EQ(n.inputs.size(), 2u);
  EXPECT_FALSE(n.inputs[0].connected);
  EXPECT_EQ(n.inputs[0].default_value, NodeKind(kinds::Add{}).default_input_value(0));
  EXPECT_TRUE(n.inputs[1].connected);
  EXPECT_EQ(n.inputs[1].source, 0u);
  EXPECT_EQ(n.inputs[1].port, 1u);
  EXPECT_EQ(n.inputs[1].default_value, 7.0f);

  EXPECT_EQ(cg.input_slot_index(add, "b"), (std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_FALSE(cg.input_slot_index(add, "nope"));
  EXPECT_FALSE(cg.input_slot_index(999, "a"));
}

TEST(GraphEvalCompiled, ReportsTheFirstFault) {
  {
    GraphBuilder b;
    b.add(kinds::Add{});
    const auto r = CompiledGraph::resolve(b.graph(4242));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), GraphError(GraphError::OutputNotFoundStable{4242}));
  }
  {
    GraphBuilder b;
    const auto add = b.add(kinds::Add{});
    const auto out = b.add(kinds::Output{});
    b.wire(add, "a", 777, "out");
    const auto r = CompiledGraph::resolve(b.graph(out));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), GraphError(GraphError::MissingStableId{777}));
  }
  {
    GraphBuilder b;
    const auto bpm = b.add(kinds::Bpm{});
    const auto add = b.add(kinds::Add{});
    const auto out = b.add(kinds::Output{});
    b.wire(add, "a", bpm, "tempo");
    const auto r = CompiledGraph::resolve(b.graph(out));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), GraphError(GraphError::UnknownOutputKey{
                             bpm, "tempo", {"bpm", "beat_phase", "bar_phase", "beat_position"}}));
  }
  {
    GraphBuilder b;
    const auto clamp = b.add(kinds::Clamp{});
    const auto out = b.add(kinds::Output{});
    b.set(clamp, "zzz", 1.0f);  // unconnected, still unknown
    const auto r = CompiledGraph::resolve(b.graph(out));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), GraphError(GraphError::UnknownInputKey{clamp, "zzz", {"value", "min", "max"}}));
  }
}

TEST(GraphEvalCompiled, DuplicateIdsResolveToTheLaterNode) {
  GraphBuilder b;
  const auto first = b.add(kinds::Bpm{});
  const auto add = b.add(kinds::Add{});
  const auto out = b.add(kinds::Output{});
  b.nodes.push_back(NodeSpec::defaults_for(kinds::Timecode{}, first, {0, 0}));
  b.wire(add, "a", first, "time");
  const CompiledGraph cg = b.compile(out);
  EXPECT_EQ(cg.nodes[1].inputs[0].source, 3u);
}

TEST(GraphEvalCompiled, RefreshDefaultsOnlyWhenStructureIsUnchanged) {
  GraphBuilder b;
  const auto add = b.add(kinds::Add{});
  const auto out = b.add(kinds::Output{});
  const auto osc = b.add(kinds::Oscillator{});
  CompiledGraph cg = b.compile(out);

  GraphBuilder edited = b;
  edited.set(add, "a", 4.0f).set(add, "b", 0.5f);
  ASSERT_TRUE(cg.refresh_defaults_from(edited.graph(out)));
  Evaluator ev;
  const auto v = ev.evaluate_scalar_unchecked(cg, EvalSources{}, 0, 0, 1);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, std::vector<float>{4.5f});

  GraphBuilder more = b;
  more.add(kinds::Abs{});
  EXPECT_FALSE(cg.refresh_defaults_from(more.graph(out)));

  GraphBuilder changed = b;
  changed.node(add).kind = kinds::Subtract{};
  EXPECT_FALSE(cg.refresh_defaults_from(changed.graph(out)));

  GraphBuilder params = b;
  params.node(osc).kind = kinds::Oscillator{clip::WaveformType::Square};
  EXPECT_FALSE(cg.refresh_defaults_from(params.graph(out)));
}

}  // namespace graph_eval_compiled_test
}  // namespace quorvexia::engine::graph
