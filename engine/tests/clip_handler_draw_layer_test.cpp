// Drawings on a node-graph layer through the clip handler: the layer's point
// budget split among the Draw nodes that reach the output by their length,
// the live pencil stroke's share of it, and the stroke dropped once it has
// not been sent again for 0.25 s.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/tests/clip_handler_test_support.hpp"

namespace clip_handler_draw_layer_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::clip_handler;
using namespace quorvexia::engine::clip_handler::fixtures;

constexpr std::uint64_t kLayer = 1;

// A closed square of side 2 × half around the origin: 4 anchors, length
// 8 × half.
clip::DrawDocument square(std::uint64_t id, float half) {
  clip::DrawObject o;
  o.id = id;
  o.closed = true;
  for (const auto& [x, y] :
       std::vector<std::array<float, 2>>{{-half, -half}, {half, -half}, {half, half}, {-half, half}}) {
    const clip::Point2 p{x, y};
    o.anchors.push_back(clip::Anchor{p, p, p});
  }
  return clip::DrawDocument::make({o});
}

// Two drawings merged into the output (lengths 0.8 and 2.4) and a third
// that reaches nothing.
struct DrawLayer {
  clip::DrawDocument small_doc = square(1, 0.1f);
  clip::DrawDocument large_doc = square(2, 0.3f);
  clip::DrawDocument loose_doc = square(3, 0.2f);
  std::uint64_t small = 0;
  std::uint64_t large = 0;
  std::uint64_t loose = 0;
  ClipHandler clip = ClipHandler::make(clip_of({}));

  explicit DrawLayer(std::uint64_t budget) {
    graph::test::GraphBuilder b;
    small = b.add(graph::kinds::Draw{small_doc});
    large = b.add(graph::kinds::Draw{large_doc});
    loose = b.add(graph::kinds::Draw{loose_doc});
    const auto merge = b.add(graph::kinds::Merge{});
    const auto out = b.add(graph::kinds::Output{});
    b.wire(merge, "a", small, "frame").wire(merge, "b", large, "frame").wire(out, "frame", merge, "frame");
    clip::Layer l;
    l.id = kLayer;
    clip::SimpleLayerCommon common;
    common.source_fidelity.upstream_cap = budget;
    l.content = clip::LayerContent(clip::NodeGraphLayer{common, b.graph(out)});
    clip = ClipHandler::make(clip_of({l}));
  }
  LayerHandler& layer() { return *clip.layer(kLayer); }
  // The render a drawing's last tick left: (points, stroke points).
  std::array<std::uint32_t, 2> shares(std::uint64_t node, const clip::DrawDocument& doc) {
    const DrawNodeCacheEntry& e = layer().draw_caches.entry(node, doc, doc.objects());
    EXPECT_TRUE(e.render.has_value());
    return e.render ? std::array{e.render->budget, e.render->provisional_budget}
                    : std::array<std::uint32_t, 2>{};
  }
  std::size_t segments() { return clip.frame() ? clip.frame()->size() : 0; }
};

using Shares = std::array<std::uint32_t, 2>;

TEST(ClipDrawLayer, TheBudgetIsSplitByLengthAndTheLiveStrokeTakesItsShareUntilItExpires) {
  DrawLayer d(100);
  d.clip.process_tick(tick_at(0.0));
  // 4 points each, the other 92 split 1 : 3.
  EXPECT_EQ(d.shares(d.small, d.small_doc), (Shares{27, 0}));
  EXPECT_EQ(d.shares(d.large, d.large_doc), (Shares{73, 0}));
  EXPECT_EQ(d.layer().draw_caches.size(), 2u) << "the loose drawing is not rendered";
  EXPECT_EQ(d.segments(), 2u);

  // A stroke drawn on the large drawing takes a fifth of the budget; the
  // drawings split the other 80.
  d.layer().provisional.set(
      d.large, ProvisionalStroke{{{-0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.0f}}, {0, 255, 0}}, true);
  for (const double t : {1.0, 1.25}) {
    d.clip.process_tick(tick_at(t));
    EXPECT_EQ(d.shares(d.small, d.small_doc), (Shares{22, 0})) << t;
    EXPECT_EQ(d.shares(d.large, d.large_doc), (Shares{58, 20})) << t;
    EXPECT_EQ(d.segments(), 3u) << t;
  }

  // Not sent again for more than 0.25 s: gone, and the split is as before.
  d.clip.process_tick(tick_at(1.3));
  EXPECT_FALSE(d.layer().provisional.stroke.has_value());
  EXPECT_EQ(d.shares(d.small, d.small_doc), (Shares{27, 0}));
  EXPECT_EQ(d.shares(d.large, d.large_doc), (Shares{73, 0}));
  EXPECT_EQ(d.segments(), 2u);
}

TEST(ClipDrawLayer, ABlackStrokeTakesNoShare) {
  DrawLayer d(100);
  d.layer().provisional.set(d.large, ProvisionalStroke{{{-0.5f, 0.0f}, {0.5f, 0.0f}}, {0, 0, 0}}, true);
  d.clip.process_tick(tick_at(0.0));
  EXPECT_EQ(d.shares(d.small, d.small_doc), (Shares{27, 0}));
  EXPECT_EQ(d.shares(d.large, d.large_doc), (Shares{73, 0}));
}

}  // namespace clip_handler_draw_layer_test
