#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/clip_handler/draw.hpp"
#include "engine/clip_handler/draw_budget.hpp"

namespace clip_handler_draw_budget_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::clip_handler;
using U = std::vector<std::uint32_t>;

TEST(DrawBudget, LargestRemainderAndAllocation) {
  struct Case {
    std::vector<float> weights;
    std::uint32_t budget;
    U expected;
  };
  for (const Case& c : {Case{{1, 1, 1}, 10, {4, 3, 3}}, Case{{0, 0}, 5, {3, 2}}, Case{{-1, 1}, 4, {0, 4}},
                        Case{{5, 7}, 0, {0, 0}}, Case{{1, 1, 1, 1, 1}, 3, {1, 1, 1, 0, 0}}}) {
    EXPECT_EQ(largest_remainder(c.weights, c.budget), c.expected);
  }
  const std::vector<float> w = {3, 1};
  const U mins = {2, 2};
  EXPECT_EQ(allocate_budget(w, mins, 10), (U{7, 3}));
  EXPECT_EQ(allocate_budget(w, mins, 3), (U{2, 1}));
  EXPECT_EQ(allocate_budget(w, mins, 0), (U{0, 0}));
  for (const auto& [budget, share] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {1000, 96}, {100, 20}, {30, 8}, {10, 5}, {1, 0}}) {
    EXPECT_EQ(provisional_share(budget), share) << budget;
  }
}

clip::DrawObject square(std::uint64_t id, float cx, std::array<std::uint8_t, 3> color) {
  clip::DrawObject o;
  o.id = id;
  o.closed = true;
  o.color = color;
  for (const auto& [x, y] :
       std::vector<std::pair<float, float>>{{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}}) {
    const clip::Point2 p{cx + x, y};
    o.anchors.push_back(clip::Anchor{p, p, p});
  }
  return o;
}

TEST(DrawBudget, VisibleObjectsAndCentroids) {
  clip::DrawObject empty;
  empty.id = 9;
  const std::vector<clip::DrawObject> objects = {square(1, -0.5f, {255, 0, 0}), square(2, 0.5f, {0, 0, 0}),
                                                 empty,
                                                 clip::DrawObject::line(4, {0, 0}, {0.3f, 0}, {0, 255, 0})};
  const VisibleObjects v = visible_objects(objects);
  ASSERT_EQ(v.polylines.size(), 2u);
  EXPECT_EQ(v.polylines[0].object_index, 0u);
  EXPECT_EQ(v.polylines[1].object_index, 3u);
  EXPECT_EQ(v.min_points, (U{4, 2}));
  EXPECT_NEAR(v.lengths[0], 0.8f, 1e-4f);
  const DrawWeight weight = draw_weight(objects);
  EXPECT_EQ(weight.min_points, 6u);
  const DrawCentroids c = DrawCentroids::of(objects);
  ASSERT_EQ(c.centroids.size(), 4u);
  EXPECT_FALSE(c.centroids[1].has_value());
  EXPECT_FALSE(c.centroids[2].has_value());
  EXPECT_NEAR((*c.centroids[0])[0], -0.5f, 1e-4f);
  EXPECT_NEAR(c.mean[0], (-0.5f + 0.15f) / 2.0f, 1e-4f);
}

TEST(DrawRender, CachedFramesExplodeAndProvisionalStroke) {
  const std::vector<clip::DrawObject> objects = {square(1, -0.5f, {255, 0, 0}), square(2, 0.5f, {0, 0, 255})};
  const auto doc = clip::DrawDocument::make(objects);
  DrawNodeCaches caches;
  DrawNodeCacheEntry& entry = caches.entry(7, doc, doc.objects());
  DrawRenderRequest req{40, 0, 0.8f, nullptr, 0};
  const SharedFrameGraph first = render_drawing(entry, doc.objects(), req);
  ASSERT_EQ(first->size(), 2u);
  // Explode 0.8 acts as 0.5: the left square moves 0.5 to the left.
  const auto& left = std::get<Stroke>((*first)[0].value);
  float min_x = 1;
  std::size_t points = 0;
  for (const FrameSegment& s : *first) {
    points += std::get<Stroke>(s.value).points.size();
  }
  for (const PathPoint& p : left.points) {
    min_x = std::min(min_x, p.x);
  }
  EXPECT_NEAR(min_x, -1.1f, 1e-4f);
  EXPECT_LE(points, 40u);
  // Unchanged: the same shared frame; an equal document copy keeps the cache.
  DrawNodeCacheEntry& again = caches.entry(7, clip::DrawDocument::make(objects), objects);
  EXPECT_EQ(render_drawing(again, objects, req).get(), first.get());
  req.explode = 0.81f;
  EXPECT_NE(render_drawing(again, objects, req).get(), first.get());

  // A provisional stroke of one point adds nothing but marks the render.
  ProvisionalStroke dot{{{0, 0}}, {255, 255, 255}};
  DrawRenderRequest with_dot{0, 10, 0.0f, &dot, 3};
  const SharedFrameGraph only = render_drawing(again, objects, with_dot);
  EXPECT_TRUE(only->empty());
  EXPECT_TRUE(again.render->with_provisional);
  ProvisionalStroke line{{{-2, 0}, {0, 0.01f}, {0.5f, 0}}, {0, 255, 0}};
  DrawRenderRequest with_line{0, 10, 0.0f, &line, 4};
  const SharedFrameGraph drawn = render_drawing(again, objects, with_line);
  ASSERT_EQ(drawn->size(), 1u);
  EXPECT_EQ(std::get<Stroke>((*drawn)[0].value).points.front().x, -1.0f);
}

TEST(DrawRender, ProvisionalStrokeExpires) {
  ProvisionalState state;
  state.set(std::nullopt, ProvisionalStroke{{{0, 0}, {1, 1}}, {255, 0, 0}}, true);
  EXPECT_EQ(state.revision, 1u);
  state.tick(10.0);
  state.tick(10.25);
  EXPECT_TRUE(state.stroke.has_value());
  state.tick(10.3);
  EXPECT_FALSE(state.stroke.has_value());
  EXPECT_EQ(state.revision, 2u);
  state.set(5, ProvisionalStroke{{{0, 0}}, {255, 0, 0}}, false);
  EXPECT_FALSE(state.stroke.has_value());
  EXPECT_EQ(state.revision, 3u);
}

}  // namespace clip_handler_draw_budget_test
