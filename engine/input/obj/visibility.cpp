#include "engine/input/obj/visibility.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>

#include "engine/input/obj/mesh.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::input::obj {

namespace {

constexpr float kNear = 0.05f;
constexpr std::size_t kGrid = 64;
// The most triangle tests one frame's hidden-line pass makes. Ordinary meshes
// stay far below it (a rippled torus of 100,000 faces needs about 100,000),
// but triangles that overlap each other by the thousand make every sample
// test them all: the fan a long "l" element becomes is quadratic in its
// length. Past the budget the remaining samples count as visible, as they
// would with no occluder at all, so a frame's cost stays bounded like its
// point count.
constexpr std::size_t kOcclusionTestBudget = std::size_t{1} << 22;
constexpr std::size_t kLargeCells = 64;
constexpr std::size_t kBlock = 8;
constexpr std::size_t kBlocks = kGrid / kBlock;

// Orders floats by IEEE 754 totalOrder as unsigned integers.
std::uint32_t total_order_key(float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

struct ProjectedTriangle {
  std::size_t face = 0;
  float x[3], y[3], depth[3];
  float min_x, max_x, min_y, max_y;
};

// Front faces projected into a 64 × 64 screen grid (cells as one flat list
// with offsets, rows outer). One per thread, refilled on every call, so that
// a tick reuses the storage of the last one.
struct TriangleGrid {
  std::vector<Vec3> placed;  // view positions of the vertices
  std::vector<std::size_t> fill;
  std::vector<ProjectedTriangle> triangles;
  std::vector<std::size_t> offsets;  // kGrid * kGrid + 1
  std::vector<std::size_t> cells;
  // Triangles whose bounding box spans more than kLargeCells cells are listed
  // in blocks of kBlock × kBlock cells instead (flat, with offsets, like the
  // cells): listing them in every cell made the grid grow with triangles
  // times cells.
  std::vector<std::size_t> block_offsets;  // kBlocks * kBlocks + 1
  std::vector<std::size_t> blocks;
  float origin_x = 0, origin_y = 0, scale_x = 1, scale_y = 1;

  // Column or row of a screen coordinate, unlimited (0 for negative and NaN).
  static std::size_t cell_of(float v, float origin, float scale) {
    return saturating_cast<std::size_t>((v - origin) * scale);
  }
};

void add_triangle(std::vector<ProjectedTriangle>& out, std::size_t face, const Vec3 (&c)[3]) {
  ProjectedTriangle t;
  t.face = face;
  for (int i = 0; i < 3; ++i) {
    t.x[i] = c[i].x / c[i].z;
    t.y[i] = c[i].y / c[i].z;
    t.depth[i] = c[i].z;
  }
  t.min_x = std::min({t.x[0], t.x[1], t.x[2]});
  t.max_x = std::max({t.x[0], t.x[1], t.x[2]});
  t.min_y = std::min({t.y[0], t.y[1], t.y[2]});
  t.max_y = std::max({t.y[0], t.y[1], t.y[2]});
  out.push_back(t);
}

bool build_grid(const ObjContent& mesh, const View& view, TriangleGrid& grid) {
  // Every vertex is placed in view once, not once per face that uses it.
  std::vector<Vec3>& placed = grid.placed;
  placed.resize(mesh.vertices.size());
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i] = view.apply(mesh.vertices[i]);
  grid.triangles.clear();
  for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
    if (!(facing_value(mesh, f, view) > 0.0f)) continue;
    const Vec3 v[3] = {placed[mesh.faces[f][0]], placed[mesh.faces[f][1]], placed[mesh.faces[f][2]]};
    Vec3 kept[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
      const Vec3 a = v[i], b = v[(i + 1) % 3];
      if (a.z >= kNear) kept[n++] = a;
      if ((a.z >= kNear) != (b.z >= kNear)) {
        const float t = (kNear - a.z) / (b.z - a.z);
        Vec3 p = a + (b - a) * t;
        p.z = kNear;
        kept[n++] = p;
      }
    }
    if (n < 3) continue;
    add_triangle(grid.triangles, f, {kept[0], kept[1], kept[2]});
    if (n == 4) add_triangle(grid.triangles, f, {kept[0], kept[2], kept[3]});
  }
  if (grid.triangles.empty()) return false;

  float lo_x = std::numeric_limits<float>::infinity(), lo_y = lo_x, hi_x = -lo_x, hi_y = -lo_x;
  for (const ProjectedTriangle& t : grid.triangles) {
    lo_x = std::min(lo_x, t.min_x);
    lo_y = std::min(lo_y, t.min_y);
    hi_x = std::max(hi_x, t.max_x);
    hi_y = std::max(hi_y, t.max_y);
  }
  grid.origin_x = lo_x;
  grid.origin_y = lo_y;
  grid.scale_x = static_cast<float>(kGrid) / std::max(hi_x - lo_x, 1e-6f);
  grid.scale_y = static_cast<float>(kGrid) / std::max(hi_y - lo_y, 1e-6f);

  const auto range = [&](const ProjectedTriangle& t, std::size_t& c0, std::size_t& c1, std::size_t& r0,
                         std::size_t& r1) {
    c0 = std::min(TriangleGrid::cell_of(t.min_x, grid.origin_x, grid.scale_x), kGrid - 1);
    c1 = std::min(TriangleGrid::cell_of(t.max_x, grid.origin_x, grid.scale_x), kGrid - 1);
    r0 = std::min(TriangleGrid::cell_of(t.min_y, grid.origin_y, grid.scale_y), kGrid - 1);
    r1 = std::min(TriangleGrid::cell_of(t.max_y, grid.origin_y, grid.scale_y), kGrid - 1);
  };
  const auto is_large = [](std::size_t c0, std::size_t c1, std::size_t r0, std::size_t r1) {
    return (c1 - c0 + 1) * (r1 - r0 + 1) > kLargeCells;
  };
  // Counts per cell and per block, then the lists in triangle order.
  grid.offsets.assign(kGrid * kGrid + 1, 0);
  grid.block_offsets.assign(kBlocks * kBlocks + 1, 0);
  for (std::size_t i = 0; i < grid.triangles.size(); ++i) {
    std::size_t c0, c1, r0, r1;
    range(grid.triangles[i], c0, c1, r0, r1);
    if (is_large(c0, c1, r0, r1)) {
      for (std::size_t r = r0 / kBlock; r <= r1 / kBlock; ++r)
        for (std::size_t c = c0 / kBlock; c <= c1 / kBlock; ++c) ++grid.block_offsets[r * kBlocks + c + 1];
      continue;
    }
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) ++grid.offsets[r * kGrid + c + 1];
  }
  std::partial_sum(grid.offsets.begin(), grid.offsets.end(), grid.offsets.begin());
  std::partial_sum(grid.block_offsets.begin(), grid.block_offsets.end(), grid.block_offsets.begin());
  grid.cells.resize(grid.offsets.back());
  grid.blocks.resize(grid.block_offsets.back());
  std::vector<std::size_t>& fill = grid.fill;
  fill.assign(grid.offsets.begin(), grid.offsets.end() - 1);
  fill.insert(fill.end(), grid.block_offsets.begin(), grid.block_offsets.end() - 1);
  std::size_t* const block_fill = fill.data() + kGrid * kGrid;
  for (std::size_t i = 0; i < grid.triangles.size(); ++i) {
    std::size_t c0, c1, r0, r1;
    range(grid.triangles[i], c0, c1, r0, r1);
    if (is_large(c0, c1, r0, r1)) {
      for (std::size_t r = r0 / kBlock; r <= r1 / kBlock; ++r)
        for (std::size_t c = c0 / kBlock; c <= c1 / kBlock; ++c) grid.blocks[block_fill[r * kBlocks + c]++] = i;
      continue;
    }
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) grid.cells[fill[r * kGrid + c]++] = i;
  }
  return true;
}

bool face_has(const Face& f, std::size_t v) { return f[0] == v || f[1] == v || f[2] == v; }

// Whether the triangle carries the sample's own line, so must not hide it.
bool own_geometry(const ObjContent& mesh, std::size_t face, const SegmentKey* key) {
  if (!key) return false;
  const Face& f = mesh.faces[face];
  if (const auto* e = std::get_if<MeshEdge>(key)) return face_has(f, e->a) && face_has(f, e->b);
  const ContourSegment& s = std::get<ContourSegment>(*key);
  if (s.face == face) return true;
  for (const CrossingKey& k : {s.a, s.b}) {
    if (!k.on_edge && face_has(f, k.a)) return true;
    if (k.on_edge && face_has(f, k.a) && face_has(f, k.b)) return true;
  }
  return false;
}

// `budget`: the triangle tests left for this frame, used up here.
bool occluded(const TriangleGrid& grid, const ObjContent& mesh, const ScreenPoint& p, const SegmentKey* key,
              float bias, std::size_t& budget) {
  const std::size_t col = TriangleGrid::cell_of(p.x, grid.origin_x, grid.scale_x);
  const std::size_t row = TriangleGrid::cell_of(p.y, grid.origin_y, grid.scale_y);
  if (col >= kGrid || row >= kGrid) return false;
  const std::size_t cell = row * kGrid + col;
  const std::span<const std::size_t> own(grid.cells.data() + grid.offsets[cell],
                                         grid.offsets[cell + 1] - grid.offsets[cell]);
  const std::size_t block = (row / kBlock) * kBlocks + col / kBlock;
  const std::span<const std::size_t> large(grid.blocks.data() + grid.block_offsets[block],
                                           grid.block_offsets[block + 1] - grid.block_offsets[block]);
  const std::size_t tests = own.size() + large.size();
  if (tests > budget) {
    budget = 0;
    return false;
  }
  budget -= tests;
  // Whether any triangle hides the sample does not depend on the order in
  // which the cell's and the block's triangles are tried.
  for (std::size_t k = 0; k < tests; ++k) {
    const ProjectedTriangle& t = grid.triangles[k < own.size() ? own[k] : large[k - own.size()]];
    // The bounding box first: it is the cheaper of the two skip tests.
    if (p.x < t.min_x || p.x > t.max_x || p.y < t.min_y || p.y > t.max_y) continue;
    if (own_geometry(mesh, t.face, key)) continue;
    const float e1x = t.x[1] - t.x[0], e1y = t.y[1] - t.y[0];
    const float e2x = t.x[2] - t.x[0], e2y = t.y[2] - t.y[0];
    const float epx = p.x - t.x[0], epy = p.y - t.y[0];
    const float d00 = e1x * e1x + e1y * e1y, d01 = e1x * e2x + e1y * e2y, d11 = e2x * e2x + e2y * e2y;
    const float d20 = epx * e1x + epy * e1y, d21 = epx * e2x + epy * e2y;
    const float den = d00 * d11 - d01 * d01;
    if (std::fabs(den) < 1e-10f) continue;
    const float beta = (d11 * d20 - d01 * d21) / den;
    const float gamma = (d00 * d21 - d01 * d20) / den;
    if (beta < 0.0f || gamma < 0.0f || beta + gamma > 1.0f) continue;
    const float alpha = 1.0f - beta - gamma;
    const float inv = alpha / t.depth[0] + beta / t.depth[1] + gamma / t.depth[2];
    if (inv <= 0.0f) continue;
    if (p.depth > 1.0f / inv + bias + 1e-5f) return true;
  }
  return false;
}

void cut_into_runs(const VisibilityChain& chain, const TriangleGrid& grid, const ObjContent& mesh,
                   const View& view, std::vector<Polyline3>& out, std::size_t& budget) {
  const std::size_t n = chain.points.size();
  if (n < 2) return;
  std::vector<float> table;
  cumulative_lengths(chain.points, table);
  const float total = table.back();
  if (total < 1e-10f) return;
  const std::size_t samples = std::max<std::size_t>(n, 20);
  const float step = total / static_cast<float>(samples);

  std::vector<Polyline3> runs;
  std::size_t first_start = 0, last_end = 0;
  Polyline3 current;
  std::size_t current_start = 0;
  const auto end_run = [&](std::size_t end_index) {
    if (current.size() >= 2) {
      if (runs.empty()) first_start = current_start;
      last_end = end_index;
      runs.push_back(std::move(current));
    }
    current.clear();
  };
  std::size_t search = 1;  // arc lengths only grow, so the look-up moves forward
  for (std::size_t k = 0; k <= samples; ++k) {
    const float s = k == samples ? total : static_cast<float>(k) * step;
    const float sc = std::clamp(s, 0.0f, total);
    while (search < table.size() && !(sc <= table[search])) ++search;
    Vec3 p;
    std::size_t seg;
    if (search == table.size()) {
      p = chain.points.back();
      seg = n - 2;
    } else {
      const float len = table[search] - table[search - 1];
      const float t = len <= 1e-10f ? 0.0f : (sc - table[search - 1]) / len;
      p = chain.points[search - 1] * (1.0f - t) + chain.points[search] * t;
      seg = search - 1;
    }
    const SegmentKey* key = seg < chain.keys.size() ? &chain.keys[seg] : nullptr;
    const float bias = seg < chain.biases.size() ? chain.biases[seg] : 0.0f;
    if (occluded(grid, mesh, screen_point(p, view), key, bias, budget)) {
      end_run(k - (k > 0 ? 1 : 0));
    } else {
      if (current.empty()) current_start = k;
      current.push_back(p);
    }
  }
  end_run(samples);

  if (chain.points.front() == chain.points.back() && runs.size() >= 2 && first_start == 0 &&
      last_end == samples) {
    Polyline3 joined = std::move(runs.back());
    runs.pop_back();
    joined.insert(joined.end(), runs.front().begin() + 1, runs.front().end());
    runs.front() = std::move(joined);
  }
  for (Polyline3& r : runs) out.push_back(std::move(r));
}

}  // namespace

View make_view(float pan, float tilt, float roll, float translate_x, float translate_y, float translate_z) {
  const float p = pan * kPi / 180.0f, t = tilt * kPi / 180.0f, r = roll * kPi / 180.0f;
  const float cp = std::cos(p), sp = std::sin(p), ct = std::cos(t), st = std::sin(t), cr = std::cos(r),
              sr = std::sin(r);
  const float rz[3][3] = {{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}};
  const float ry[3][3] = {{cp, 0, sp}, {0, 1, 0}, {-sp, 0, cp}};
  const float rx[3][3] = {{1, 0, 0}, {0, ct, -st}, {0, st, ct}};
  float zy[3][3];
  View v;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) zy[i][j] = rz[i][0] * ry[0][j] + rz[i][1] * ry[1][j] + rz[i][2] * ry[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v.r[i][j] = zy[i][0] * rx[0][j] + zy[i][1] * rx[1][j] + zy[i][2] * rx[2][j];
  v.t = {translate_x, translate_y, 2.0f - translate_z};
  for (int j = 0; j < 3; ++j) {
    const float e = -(v.r[0][j] * v.t.x + v.r[1][j] * v.t.y + v.r[2][j] * v.t.z);
    (j == 0 ? v.eye.x : j == 1 ? v.eye.y : v.eye.z) = e;
  }
  return v;
}

float facing_value(const ObjContent& mesh, std::size_t face, const View& view) {
  return dot(view.eye - mesh.face_centroids[face], mesh.face_normals[face]);
}

ScreenPoint screen_point(Vec3 p, const View& view) {
  const Vec3 v = view.apply(p);
  const float inv = v.z > kNear ? 1.0f / v.z : 1000.0f;
  return {v.x * inv, v.y * inv, v.z};
}

float projected_chain_length_with_transform(std::span<const Vec3> points, const View& view) {
  if (points.size() < 2) return 0.0f;
  float total = 0.0f;
  Vec3 prev = view.apply(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec3 v = view.apply(points[i]);
    if (prev.z > kNear && v.z > kNear) {
      const float dx = v.x / v.z - prev.x / prev.z, dy = v.y / v.z - prev.y / prev.z;
      total += std::sqrt(dx * dx + dy * dy);
    }
    prev = v;
  }
  return total;
}

std::vector<std::size_t> longest_on_screen(const std::vector<std::span<const Vec3>>& items, std::size_t limit,
                                           const View& view) {
  std::vector<std::size_t> idx(items.size());
  std::iota(idx.begin(), idx.end(), 0);
  if (limit == 0 || items.size() <= limit) return idx;
  std::vector<std::uint32_t> key(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    key[i] = total_order_key(projected_chain_length_with_transform(items[i], view));
  std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return key[a] > key[b]; });
  idx.resize(limit);
  std::sort(idx.begin(), idx.end());
  return idx;
}

std::vector<Polyline3> visible_polylines(std::vector<VisibilityChain> chains, const ObjContent& mesh,
                                         const View& view) {
  if (mesh.hidden_line() && mesh.max_projected_chains != 0) {
    const std::size_t limit = mesh.max_projected_chains > std::numeric_limits<std::size_t>::max() / 4
                                  ? std::numeric_limits<std::size_t>::max()
                                  : std::max<std::size_t>(64, 4 * mesh.max_projected_chains);
    std::vector<std::span<const Vec3>> items;
    for (const VisibilityChain& c : chains) items.emplace_back(c.points);
    const auto keep = longest_on_screen(items, limit, view);
    if (keep.size() < chains.size()) {
      std::vector<VisibilityChain> kept;
      kept.reserve(keep.size());
      for (std::size_t i : keep) kept.push_back(std::move(chains[i]));
      chains = std::move(kept);
    }
  }

  std::vector<Polyline3> polylines;
  static thread_local TriangleGrid grid;
  if (mesh.hidden_line() && build_grid(mesh, view, grid)) {
    std::size_t budget = kOcclusionTestBudget;
    for (const VisibilityChain& c : chains) cut_into_runs(c, grid, mesh, view, polylines, budget);
  } else {
    polylines.reserve(chains.size());
    for (VisibilityChain& c : chains) polylines.push_back(std::move(c.points));
  }

  if (mesh.min_projected_chain_length > 0.0f) {
    std::erase_if(polylines, [&](const Polyline3& p) {
      return !(projected_chain_length_with_transform(p, view) >= mesh.min_projected_chain_length);
    });
  }
  if (mesh.max_projected_chains != 0 && polylines.size() > mesh.max_projected_chains) {
    std::vector<std::span<const Vec3>> items;
    for (const Polyline3& p : polylines) items.emplace_back(p);
    const auto keep = longest_on_screen(items, mesh.max_projected_chains, view);
    std::vector<Polyline3> kept;
    kept.reserve(keep.size());
    for (std::size_t i : keep) kept.push_back(std::move(polylines[i]));
    polylines = std::move(kept);
  }
  return polylines;
}

}  // namespace quorvexia::engine::input::obj
