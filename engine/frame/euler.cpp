#include "engine/frame/euler.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/frame/path_order.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine {

using euler::Direction;
using euler::GridCell;
using euler::GridIndex;

namespace {

// Wrapping add for neighbour probes around saturated cells.
std::int32_t offset_cell(std::int32_t c, int d) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(d));
}

Direction unit_direction(const PathPoint& from, const PathPoint& to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float inv = 1.0f / std::sqrt(dx * dx + dy * dy);
  if (std::isfinite(inv) && inv > 0.0f) return Direction{dx * inv, dy * inv};
  return Direction{0.0f, 0.0f};
}

float squared_distance(const std::array<float, 2>& p, const std::array<float, 2>& q) {
  const float dx = p[0] - q[0];
  const float dy = p[1] - q[1];
  return dx * dx + dy * dy;
}

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

struct Incidence {
  bool blank = false;  // blank link rather than edge
  std::uint32_t index = 0;
};

// The blank jumps that make the graph traversable in one walk.
struct BlankPlan {
  std::vector<std::array<std::uint32_t, 2>> links;  // in the order added
  // Once every link is added: each vertex's links in the order added, one
  // run per vertex, and the runs' starts (plus one past the last).
  std::vector<std::uint32_t> by_vertex;
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> fill;  // working list of index()

  void clear() { links.clear(); }
  void add_link(std::uint32_t v, std::uint32_t w) { links.push_back({v, w}); }

  void index(std::size_t vertex_count) {
    start.assign(vertex_count + 1, 0);
    for (const auto& [v, w] : links) {
      ++start[v + 1];
      ++start[w + 1];
    }
    for (std::size_t v = 0; v < vertex_count; ++v) start[v + 1] += start[v];
    by_vertex.resize(start[vertex_count]);
    fill.assign(start.begin(), start.end() - 1);
    for (std::uint32_t l = 0; l < links.size(); ++l) {
      by_vertex[fill[links[l][0]]++] = l;
      by_vertex[fill[links[l][1]]++] = l;
    }
  }
  std::span<const std::uint32_t> links_of(std::uint32_t v) const {
    return {by_vertex.data() + start[v], by_vertex.data() + start[v + 1]};
  }
  std::uint32_t link_count(std::uint32_t v) const { return start[v + 1] - start[v]; }
};

// A component's vertices are the run [vertices_begin, vertices_end) of one
// list shared by all components.
struct Component {
  std::uint32_t vertices_begin = 0;
  std::uint32_t vertices_end = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

struct Placed {
  std::uint32_t component = 0;
  bool forward = true;
};

// A vertex on the walk's stack and how it was reached.
struct WalkFrame {
  std::uint32_t vertex = 0;
  std::uint32_t via = kNone;  // edge or link index, kNone at the start
  bool via_blank = false;
};

// One stroke or blank link of the finished trail.
struct Step {
  std::uint32_t edge = 0;
  bool blank = false;
  bool reversed = false;
};

// The router's lists, kept by the thread from frame to frame so that a
// steady output routes without asking for storage.
struct RouteLists {
  euler::Graph graph;
  GridIndex grid;
  std::vector<std::uint32_t> sorted;
  std::vector<std::uint32_t> component_of;
  std::vector<Component> components;
  std::vector<std::uint32_t> component_vertices;
  std::vector<std::uint32_t> stack;
  BlankPlan plan;
  std::vector<std::uint32_t> odd;
  std::vector<Placed> order;
  std::vector<bool> placed;
  std::vector<char> edge_used;
  std::vector<char> link_used;
  std::vector<WalkFrame> walk;
  std::vector<Step> trail;
  std::vector<char> emitted;
  PathFrame out;
};

}  // namespace

namespace euler {

GridCell grid_cell_of(float x, float y) {
  return GridCell{saturating_cast<std::int32_t>(std::round(x * kGridCellScale)),
                  saturating_cast<std::int32_t>(std::round(y * kGridCellScale))};
}

namespace {

std::int32_t block_of(std::int32_t c) { return c >> 2; }
std::size_t lane_of(GridCell cell) {
  return static_cast<std::size_t>(cell.x & 3) + 4 * static_cast<std::size_t>(cell.y & 3);
}

}  // namespace

void GridIndex::reset(std::size_t expected_vertices) {
  const std::size_t want = std::bit_ceil(std::max<std::size_t>(16, expected_vertices * 2));
  count_ = 0;
  if (blocks_.size() < want || generation_ == std::numeric_limits<std::uint32_t>::max()) {
    blocks_.assign(std::max(want, blocks_.size()), Block{});
    generation_ = 1;
    return;
  }
  ++generation_;
}

std::size_t GridIndex::slot_of(std::int32_t bx, std::int32_t by) const {
  std::uint64_t h =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bx)) << 32) | static_cast<std::uint32_t>(by);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<std::size_t>(h) & (blocks_.size() - 1);
}

const GridIndex::Block* GridIndex::find_block(std::int32_t bx, std::int32_t by) const {
  const std::size_t mask = blocks_.size() - 1;
  for (std::size_t s = slot_of(bx, by);; s = (s + 1) & mask) {
    const Block& block = blocks_[s];
    if (block.generation != generation_) return nullptr;
    if (block.x == bx && block.y == by) return &block;
  }
}

std::optional<std::uint32_t> GridIndex::find(GridCell cell) const {
  const Block* block = find_block(block_of(cell.x), block_of(cell.y));
  if (!block || block->vertex[lane_of(cell)] == kNoVertex) return std::nullopt;
  return block->vertex[lane_of(cell)];
}

void GridIndex::around(GridCell cell, std::array<std::uint32_t, 9>& out) const {
  constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
  if (cell.x == kLow || cell.x == kHigh || cell.y == kLow || cell.y == kHigh) {
    around_wrapping(cell, out);
    return;
  }
  // Columns x - 1 .. x + 1 lie in one or two block columns, rows likewise.
  const std::int32_t bx0 = block_of(cell.x - 1);
  const std::int32_t bx1 = block_of(cell.x + 1);
  const std::int32_t by0 = block_of(cell.y - 1);
  const std::int32_t by1 = block_of(cell.y + 1);
  const Block* blocks[2][2];
  blocks[0][0] = find_block(bx0, by0);
  blocks[0][1] = bx1 != bx0 ? find_block(bx1, by0) : blocks[0][0];
  blocks[1][0] = by1 != by0 ? find_block(bx0, by1) : blocks[0][0];
  blocks[1][1] = by1 != by0 ? (bx1 != bx0 ? find_block(bx1, by1) : blocks[1][0]) : blocks[0][1];
  std::size_t k = 0;
  // Counting offsets, not cells: a cell one short of the 32-bit edge must
  // not step its loop variable past it.
  for (std::int32_t dy = -1; dy <= 1; ++dy) {
    const std::int32_t py = cell.y + dy;
    const std::size_t row = block_of(py) != by0 ? 1 : 0;
    for (std::int32_t dx = -1; dx <= 1; ++dx, ++k) {
      const std::int32_t px = cell.x + dx;
      const Block* block = blocks[row][block_of(px) != bx0 ? 1 : 0];
      out[k] = block ? block->vertex[lane_of(GridCell{px, py})] : kNoVertex;
    }
  }
}

void GridIndex::around_wrapping(GridCell cell, std::array<std::uint32_t, 9>& out) const {
  std::size_t k = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    const std::int32_t py = offset_cell(cell.y, dy);
    for (int dx = -1; dx <= 1; ++dx, ++k) {
      const std::int32_t px = offset_cell(cell.x, dx);
      const Block* block = find_block(block_of(px), block_of(py));
      out[k] = block ? block->vertex[lane_of(GridCell{px, py})] : kNoVertex;
    }
  }
}

void GridIndex::assign(GridCell cell, std::uint32_t vertex) {
  if ((count_ + 1) * 2 > blocks_.size()) grow();
  const std::int32_t bx = block_of(cell.x);
  const std::int32_t by = block_of(cell.y);
  const std::size_t mask = blocks_.size() - 1;
  for (std::size_t s = slot_of(bx, by);; s = (s + 1) & mask) {
    Block& block = blocks_[s];
    if (block.generation != generation_) {
      block.x = bx;
      block.y = by;
      block.generation = generation_;
      block.vertex.fill(kNoVertex);
      block.vertex[lane_of(cell)] = vertex;
      ++count_;
      return;
    }
    if (block.x == bx && block.y == by) {
      block.vertex[lane_of(cell)] = vertex;
      return;
    }
  }
}

void GridIndex::grow() {
  std::vector<Block> old = std::move(blocks_);
  const std::uint32_t live = generation_;
  blocks_.assign(old.size() * 2, Block{});
  generation_ = 1;
  count_ = 0;
  const std::size_t mask = blocks_.size() - 1;
  for (const Block& block : old) {
    if (block.generation != live) continue;
    for (std::size_t s = slot_of(block.x, block.y);; s = (s + 1) & mask) {
      if (blocks_[s].generation != generation_) {
        blocks_[s] = block;
        blocks_[s].generation = generation_;
        ++count_;
        break;
      }
    }
  }
}

std::uint32_t euler::Graph::intern_vertex(GridIndex& grid, float x, float y) {
  const GridCell cell = grid_cell_of(x, y);
  std::array<std::uint32_t, 9> near;
  grid.around(cell, near);
  for (const std::uint32_t found : near) {
    if (found != GridIndex::kNoVertex && squared_distance(positions[found], {x, y}) < kSnapToleranceSquared)
      return found;
  }
  const auto vertex = static_cast<std::uint32_t>(cells.size());
  cells.push_back(cell);
  positions.push_back({x, y});
  degree.push_back(0);
  grid.assign(cell, vertex);
  return vertex;
}

euler::Graph euler::Graph::build(const PathFrame& strokes) {
  euler::Graph graph;
  GridIndex grid;
  graph.rebuild(strokes, grid);
  return graph;
}

void euler::Graph::rebuild(const PathFrame& strokes, GridIndex& grid) {
  euler::Graph& graph = *this;
  graph.edges.clear();
  graph.cells.clear();
  graph.positions.clear();
  graph.degree.clear();
  graph.edges.reserve(strokes.size());
  graph.cells.reserve(strokes.size() * 2);
  graph.positions.reserve(strokes.size() * 2);
  graph.degree.reserve(strokes.size() * 2);
  grid.reset(strokes.size() * 2);
  constexpr std::size_t kAhead = 4;  // strokes whose end points are fetched ahead
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    if (k + kAhead < strokes.size()) {
      const std::vector<PathPoint>& ahead = strokes[k + kAhead].points;
      __builtin_prefetch(ahead.data());
      __builtin_prefetch(ahead.data() + (ahead.size() - 1));
    }
    const std::vector<PathPoint>& pts = strokes[k].points;
    const PathPoint& first = pts.front();
    const PathPoint& last = pts.back();
    euler::Edge edge;
    edge.stroke = k;
    if (pts.size() >= 2) {
      edge.start_direction = unit_direction(pts[0], pts[1]);
      edge.end_direction = unit_direction(pts[pts.size() - 2], pts[pts.size() - 1]);
    }
    edge.a = graph.intern_vertex(grid, first.x, first.y);
    edge.b = graph.intern_vertex(grid, last.x, last.y);
    if (edge.a != edge.b) {
      graph.degree[edge.a] += 1;
      graph.degree[edge.b] += 1;
    } else {
      graph.degree[edge.a] += 2;
    }
    graph.edges.push_back(edge);
  }
  // Each vertex's run holds one entry per edge end, a loop's two ends one.
  const std::size_t vertex_count = graph.cells.size();
  graph.adjacency_start.assign(vertex_count + 1, 0);
  for (const euler::Edge& e : graph.edges) {
    ++graph.adjacency_start[e.a + 1];
    if (e.b != e.a) ++graph.adjacency_start[e.b + 1];
  }
  for (std::size_t v = 0; v < vertex_count; ++v) graph.adjacency_start[v + 1] += graph.adjacency_start[v];
  graph.adjacency.resize(graph.adjacency_start[vertex_count]);
  thread_local std::vector<std::uint32_t> fill;
  fill.assign(graph.adjacency_start.begin(), graph.adjacency_start.end() - 1);
  for (std::uint32_t e = 0; e < graph.edges.size(); ++e) {
    const euler::Edge& edge = graph.edges[e];
    graph.adjacency[fill[edge.a]++] = e;
    if (edge.b != edge.a) graph.adjacency[fill[edge.b]++] = e;
  }
}

}  // namespace euler

PathFrame route_eulerian(PathFrame frame) {
  std::erase_if(frame, [](const Stroke& s) { return s.points.empty(); });
  if (frame.size() < 2) return frame;

  thread_local RouteLists lists;
  lists.graph.rebuild(frame, lists.grid);
  const euler::Graph& graph = lists.graph;
  const std::size_t vertex_count = graph.cells.size();
  if (std::none_of(graph.degree.begin(), graph.degree.end(), [](std::uint32_t d) { return d >= 3; })) {
    return nn_with_optional_2opt(std::move(frame));
  }

  const auto by_cell = [&](std::uint32_t l, std::uint32_t r) { return graph.cells[l] < graph.cells[r]; };
  const auto other_end = [&](std::uint32_t e, std::uint32_t v) {
    const euler::Edge& edge = graph.edges[e];
    return edge.a != v ? edge.a : edge.b;
  };

  // Components, discovered in cell order.
  std::vector<std::uint32_t>& sorted = lists.sorted;
  sorted.resize(vertex_count);
  for (std::uint32_t v = 0; v < vertex_count; ++v) sorted[v] = v;
  std::stable_sort(sorted.begin(), sorted.end(), by_cell);
  std::vector<std::uint32_t>& component_of = lists.component_of;
  component_of.assign(vertex_count, kNone);
  std::vector<Component>& components = lists.components;
  components.clear();
  std::vector<std::uint32_t>& component_vertices = lists.component_vertices;
  component_vertices.clear();
  component_vertices.reserve(vertex_count);
  std::vector<std::uint32_t>& stack = lists.stack;
  stack.clear();
  for (std::uint32_t root : sorted) {
    if (component_of[root] != kNone) continue;
    const auto id = static_cast<std::uint32_t>(components.size());
    Component comp;
    comp.vertices_begin = static_cast<std::uint32_t>(component_vertices.size());
    component_of[root] = id;
    stack.push_back(root);
    while (!stack.empty()) {
      const std::uint32_t v = stack.back();
      stack.pop_back();
      component_vertices.push_back(v);
      for (std::uint32_t e : graph.edges_of(v)) {
        const std::uint32_t o = other_end(e, v);
        if (component_of[o] == kNone) {
          component_of[o] = id;
          stack.push_back(o);
        }
      }
    }
    comp.vertices_end = static_cast<std::uint32_t>(component_vertices.size());
    std::stable_sort(component_vertices.begin() + comp.vertices_begin, component_vertices.end(), by_cell);
    components.push_back(comp);
  }

  // Blank links, indexed by vertex once all are added: a vertex's
  // incidence is its edges first, then its links in the order added.
  BlankPlan& plan = lists.plan;
  plan.clear();
  const auto add_link = [&](std::uint32_t v, std::uint32_t w) { plan.add_link(v, w); };
  const auto& links = plan.links;

  // Pair the odd vertices of each component, leaving at most two trail ends.
  std::vector<std::uint32_t>& odd = lists.odd;
  for (Component& comp : components) {
    odd.clear();
    for (std::uint32_t k = comp.vertices_begin; k < comp.vertices_end; ++k) {
      const std::uint32_t v = component_vertices[k];
      if (graph.degree[v] % 2 == 1) odd.push_back(v);
    }
    std::stable_sort(odd.begin(), odd.end(), by_cell);
    while (odd.size() > 2) {
      const std::uint32_t v = odd[0];
      std::size_t best = 1;
      float best_d = std::numeric_limits<float>::infinity();
      for (std::size_t k = 1; k < odd.size(); ++k) {
        const float d = squared_distance(graph.positions[v], graph.positions[odd[k]]);
        if (d < best_d) {
          best = k;
          best_d = d;
        }
      }
      add_link(v, odd[best]);
      odd[best] = odd.back();
      odd.pop_back();
      odd[0] = odd.back();
      odd.pop_back();
    }
    if (odd.size() == 2) {
      comp.start = odd[0];
      comp.end = odd[1];
    } else if (odd.size() == 1) {
      comp.start = comp.end = odd[0];
    } else {
      comp.start = comp.end = component_vertices[comp.vertices_begin];
    }
  }

  // Chain the components with blank links.
  if (components.size() >= 2) {
    const std::size_t n = components.size();
    const auto entry = [&](const Placed& p) {
      return p.forward ? components[p.component].start : components[p.component].end;
    };
    const auto exit = [&](const Placed& p) {
      return p.forward ? components[p.component].end : components[p.component].start;
    };
    std::vector<Placed>& order = lists.order;
    order.clear();
    order.reserve(n);
    std::vector<bool>& placed = lists.placed;
    placed.assign(n, false);
    std::uint32_t first = 0;
    for (std::uint32_t c = 1; c < n; ++c) {
      if (graph.cells[components[c].start] < graph.cells[components[first].start]) first = c;
    }
    order.push_back(Placed{first, true});
    placed[first] = true;
    while (order.size() < n) {
      const auto& from = graph.positions[exit(order.back())];
      bool have = false;
      Placed best{};
      float best_d = 0.0f;
      for (std::uint32_t c = 0; c < n; ++c) {
        if (placed[c]) continue;
        const float ds = squared_distance(from, graph.positions[components[c].start]);
        if (!have || ds < best_d) {
          have = true;
          best = Placed{c, true};
          best_d = ds;
        }
        const float de = squared_distance(from, graph.positions[components[c].end]);
        if (de < best_d) {
          best = Placed{c, false};
          best_d = de;
        }
      }
      placed[best.component] = true;
      order.push_back(best);
    }
    if (n >= 3) {
      for (int pass = 0; pass < 5; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
          for (std::size_t j = i + 1; j < n; ++j) {
            float current = 0.0f;
            float reversed = 0.0f;
            if (i > 0) {
              const auto& p = graph.positions[exit(order[i - 1])];
              current += squared_distance(p, graph.positions[entry(order[i])]);
              reversed += squared_distance(p, graph.positions[exit(order[j])]);
            }
            if (j + 1 < n) {
              const auto& q = graph.positions[entry(order[j + 1])];
              current += squared_distance(graph.positions[exit(order[j])], q);
              reversed += squared_distance(graph.positions[entry(order[i])], q);
            }
            if (current > reversed + 1e-12f) {
              std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                           order.begin() + static_cast<std::ptrdiff_t>(j) + 1);
              for (std::size_t k = i; k <= j; ++k) order[k].forward = !order[k].forward;
              changed = true;
            }
          }
        }
        if (!changed) break;
      }
    }
    for (std::size_t k = 0; k + 1 < n; ++k) add_link(exit(order[k]), entry(order[k + 1]));
  }

  plan.index(vertex_count);

  // Start at the smallest-cell odd vertex (or the smallest cell overall).
  std::uint32_t start = kNone;
  for (std::uint32_t v = 0; v < vertex_count; ++v) {
    if ((graph.degree[v] + plan.link_count(v)) % 2 == 1 &&
        (start == kNone || graph.cells[v] < graph.cells[start])) {
      start = v;
    }
  }
  if (start == kNone) {
    start = 0;
    for (std::uint32_t v = 1; v < vertex_count; ++v) {
      if (graph.cells[v] < graph.cells[start]) start = v;
    }
  }

  // Hierholzer's walk, always continuing into the straightest unused stroke.
  std::vector<char>& edge_used = lists.edge_used;
  edge_used.assign(graph.edges.size(), 0);
  std::vector<char>& link_used = lists.link_used;
  link_used.assign(links.size(), 0);
  std::vector<WalkFrame>& walk = lists.walk;
  walk.clear();
  walk.reserve(graph.edges.size() + links.size() + 1);
  walk.push_back(WalkFrame{start, kNone, false});
  std::vector<Step>& trail = lists.trail;
  trail.clear();
  trail.reserve(graph.edges.size() + links.size());

  while (!walk.empty()) {
    const WalkFrame top = walk.back();
    const std::uint32_t v = top.vertex;
    Direction arrival{0.0f, 0.0f};
    if (top.via != kNone && !top.via_blank) {
      const euler::Edge& e = graph.edges[top.via];
      if (e.b == v) {  // forward, or a loop
        arrival = e.end_direction;
      } else {
        arrival = Direction{-e.start_direction[0], -e.start_direction[1]};
      }
    }
    const bool arrival_set = arrival[0] * arrival[0] + arrival[1] * arrival[1] > 0.0f;

    bool found = false;
    Incidence best{};
    std::uint32_t best_next = 0;
    float best_score = 0.0f;
    // Candidates in incidence order: the vertex's edges, then its links.
    const auto consider = [&](Incidence entry, std::uint32_t next, float score) {
      bool better = !found || score > best_score;
      if (found && score == best_score) better = graph.cells[next] < graph.cells[best_next];
      if (better) {
        found = true;
        best = entry;
        best_next = next;
        best_score = score;
      }
    };
    for (std::uint32_t e : graph.edges_of(v)) {
      if (edge_used[e]) continue;
      const euler::Edge& edge = graph.edges[e];
      std::uint32_t next;
      Direction departure;
      if (edge.a == v) {
        next = edge.b;
        departure = edge.start_direction;
      } else {
        next = edge.a;
        departure = Direction{-edge.end_direction[0], -edge.end_direction[1]};
      }
      float score = 0.0f;
      if (arrival_set && departure[0] * departure[0] + departure[1] * departure[1] > 0.0f) {
        score = departure[0] * arrival[0] + departure[1] * arrival[1];
      }
      consider(Incidence{false, e}, next, score);
    }
    for (std::uint32_t l : plan.links_of(v)) {
      if (link_used[l]) continue;
      const auto& link = links[l];
      consider(Incidence{true, l}, link[0] != v ? link[0] : link[1], -10.0f);
    }

    if (found) {
      if (best.blank) {
        link_used[best.index] = 1;
      } else {
        edge_used[best.index] = 1;
      }
      walk.push_back(WalkFrame{best_next, best.index, best.blank});
      continue;
    }
    walk.pop_back();
    if (top.via == kNone) continue;
    if (top.via_blank) {
      trail.push_back(Step{top.via, true, false});
    } else {
      const euler::Edge& e = graph.edges[top.via];
      const bool reversed = !e.is_loop() && !walk.empty() && walk.back().vertex == e.b;
      trail.push_back(Step{top.via, false, reversed});
    }
  }
  std::reverse(trail.begin(), trail.end());

  // The strokes move through a list kept by the thread, so that neither
  // list gives up its storage.
  PathFrame& out = lists.out;
  out.clear();
  out.reserve(frame.size());
  std::vector<char>& emitted = lists.emitted;
  emitted.assign(frame.size(), 0);
  for (const Step& step : trail) {
    if (step.blank) continue;
    const std::size_t s = graph.edges[step.edge].stroke;
    if (emitted[s]) continue;
    emitted[s] = 1;
    Stroke& stroke = frame[s];
    if (step.reversed) reverse_points(stroke.points);
    out.push_back(std::move(stroke));
  }
  for (std::size_t s = 0; s < frame.size(); ++s) {
    if (!emitted[s]) out.push_back(std::move(frame[s]));
  }
  frame.swap(out);
  return frame;
}

}  // namespace quorvexia::engine
