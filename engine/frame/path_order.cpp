#include "engine/frame/path_order.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/frame/end_grid.hpp"
#include "engine/frame/euler.hpp"
#include "engine/frame/stroke_store.hpp"
#include "engine/util/target_clones.hpp"

namespace quorvexia::engine {

// Reverses a stroke's points. The points are moved as whole 16-byte
// records: a member-wise swap costs several times as much on long strokes.
void reverse_points(std::vector<PathPoint>& points) {
  static_assert(sizeof(PathPoint) == 16 && std::is_trivially_copyable_v<PathPoint>);
  using Record = float __attribute__((vector_size(16)));
  if (points.size() < 2) return;
  auto* lo = reinterpret_cast<unsigned char*>(points.data());
  auto* hi = lo + (points.size() - 1) * sizeof(PathPoint);
  for (; lo < hi; lo += sizeof(PathPoint), hi -= sizeof(PathPoint)) {
    Record a, b;
    std::memcpy(&a, lo, sizeof a);
    std::memcpy(&b, hi, sizeof b);
    std::memcpy(lo, &b, sizeof b);
    std::memcpy(hi, &a, sizeof a);
  }
}

namespace {

struct Xy {
  float x = 0.0f;
  float y = 0.0f;
};

Xy xy_of(const PathPoint& p) { return Xy{p.x, p.y}; }

float squared_distance(Xy p, Xy q) {
  const float dx = p.x - q.x;
  const float dy = p.y - q.y;
  return dx * dx + dy * dy;
}

float euclidean_distance(Xy p, Xy q) { return std::sqrt(squared_distance(p, q)); }

// The larger axis distance; a NaN on one axis yields the other axis.
float gap(Xy p, Xy q) {
  const float dx = std::fabs(p.x - q.x);
  const float dy = std::fabs(p.y - q.y);
  return dy > dx || std::isnan(dx) ? dy : dx;
}

PathFrame drop_empty(PathFrame frame) {
  std::erase_if(frame, [](const Stroke& s) { return s.points.empty(); });
  return frame;
}

// The end points of a stroke as it currently stands in a working order;
// `reversed` records whether its points are to be reversed on output.
struct Ends {
  Xy first;
  Xy last;
  std::uint32_t stroke = 0;
  bool closed = false;
  bool reversed = false;

  void flip() {
    std::swap(first, last);
    reversed = !reversed;
  }
};

Ends ends_of(const Stroke& s, std::uint32_t index) {
  return Ends{xy_of(s.points.front()), xy_of(s.points.back()), index, s.is_closed(), false};
}

// Puts the strokes in the working order, reversing those it reverses. The
// strokes move through a list kept by the thread, so that neither list
// gives up its storage.
void put_in_order(PathFrame& strokes, const std::vector<Ends>& order) {
  thread_local PathFrame moved;
  moved.clear();
  moved.reserve(order.size());
  for (const Ends& e : order) {
    Stroke& s = strokes[e.stroke];
    if (e.reversed) reverse_points(s.points);
    moved.push_back(std::move(s));
  }
  strokes.swap(moved);
}

// The strokes not yet placed by the nearest-neighbour pass, with their end
// points laid out for a fast search. Removal swaps the last stroke into the
// freed slot, which decides how later ties are met. On larger frames a grid
// of the ends answers most searches from the cells around the position; it
// meets ties by the same positions, so the choice is the scan's.
class NearestPool {
 public:
  // Fills the pool with the strokes of `frame`, keeping the lists' storage.
  void fill(const PathFrame& frame) {
    const std::size_t n = frame.size();
    const std::size_t padded = (n + 3) / 4 * 4;
    fx_.assign(padded, kInfinity);
    fy_.assign(padded, kInfinity);
    lx_.assign(padded, kInfinity);
    ly_.assign(padded, kInfinity);
    ends_.clear();
    ends_.reserve(n);
    constexpr std::size_t kAhead = 8;  // strokes whose end points are fetched ahead
    for (std::size_t k = 0; k < n; ++k) {
      if (k + kAhead < n) {
        const std::vector<PathPoint>& ahead = frame[k + kAhead].points;
        __builtin_prefetch(ahead.data());
        __builtin_prefetch(ahead.data() + (ahead.size() - 1));
      }
      ends_.push_back(ends_of(frame[k], static_cast<std::uint32_t>(k)));
      fx_[k] = ends_[k].first.x;
      fy_[k] = ends_[k].first.y;
      lx_[k] = ends_[k].last.x;
      ly_[k] = ends_[k].last.y;
    }
    position_.resize(n);
    for (std::size_t k = 0; k < n; ++k) position_[k] = static_cast<std::uint32_t>(k);
    grid_.build(std::span<const float>(fx_.data(), n), std::span<const float>(fy_.data(), n),
                std::span<const float>(lx_.data(), n), std::span<const float>(ly_.data(), n));
  }

  bool empty() const { return ends_.empty(); }

  // Removes and returns the stroke with the end nearest to `at`: ties go
  // to the earlier stroke, then to its first point; a NaN distance never
  // wins. A stroke chosen by its last point comes back flipped (the caller
  // undoes that for closed strokes).
  Ends take_nearest(Xy at) {
    std::int32_t min_code = 0;
    if (const auto end = grid_.nearest(at.x, at.y, position_)) {
      min_code = static_cast<std::int32_t>(position_[*end >> 1] * 2 + (*end & 1));
    } else {
      min_code = scan_nearest(at);
    }
    const auto chosen = static_cast<std::size_t>(min_code / 2);
    const bool by_last = (min_code % 2) != 0;
    Ends out = ends_[chosen];
    const std::size_t last = ends_.size() - 1;
    grid_.remove(out.stroke);
    ends_[chosen] = ends_[last];
    position_[ends_[chosen].stroke] = static_cast<std::uint32_t>(chosen);
    fx_[chosen] = fx_[last];
    fy_[chosen] = fy_[last];
    lx_[chosen] = lx_[last];
    ly_[chosen] = ly_[last];
    ends_.pop_back();
    fx_[last] = fy_[last] = lx_[last] = ly_[last] = kInfinity;
    if (by_last) out.flip();
    return out;
  }

 private:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The position code (2k for stroke k's first point, 2k + 1 for its last)
  // of the nearest end by a scan of every remaining stroke.
  std::int32_t scan_nearest(Xy at) const {
    const std::size_t count = ends_.size();
    const std::size_t blocks = (count + 3) / 4;
    // Per lane, the smallest distance and its first position in scan
    // order (2k for stroke k's first point, 2k + 1 for its last);
    // padding lanes hold infinity and never win.
    using V4 = float __attribute__((vector_size(16)));
    using V4i = std::int32_t __attribute__((vector_size(16)));
    const V4 vx = {at.x, at.x, at.x, at.x};
    const V4 vy = {at.y, at.y, at.y, at.y};
    V4 best = {kInfinity, kInfinity, kInfinity, kInfinity};
    V4i best_code = {0, 0, 0, 0};
    V4i code = {0, 2, 4, 6};
    const V4i one = {1, 1, 1, 1};
    const V4i step = {8, 8, 8, 8};
    for (std::size_t b = 0; b < blocks; ++b, code += step) {
      V4 x, y;
      std::memcpy(&x, &fx_[b * 4], sizeof x);
      std::memcpy(&y, &fy_[b * 4], sizeof y);
      V4 dx = vx - x;
      V4 dy = vy - y;
      const V4 df = dx * dx + dy * dy;
      const V4i nearer_first = df < best;
      best = nearer_first ? df : best;
      best_code = nearer_first ? code : best_code;
      std::memcpy(&x, &lx_[b * 4], sizeof x);
      std::memcpy(&y, &ly_[b * 4], sizeof y);
      dx = vx - x;
      dy = vy - y;
      const V4 dl = dx * dx + dy * dy;
      const V4i nearer_last = dl < best;
      best = nearer_last ? dl : best;
      best_code = nearer_last ? code + one : best_code;
    }
    float min_d = kInfinity;
    std::int32_t min_code = 0;
    for (int lane = 0; lane < 4; ++lane) {
      if (best[lane] < min_d || (best[lane] == min_d && min_d < kInfinity && best_code[lane] < min_code)) {
        min_d = best[lane];
        min_code = best_code[lane];
      }
    }
    return min_code;
  }

  std::vector<float> fx_, fy_, lx_, ly_;
  std::vector<Ends> ends_;
  std::vector<std::uint32_t> position_;  // per stroke, its position in ends_
  EndGrid grid_;
};

// The first j in [from, last) (inner positions, j + 1 < n) that a 2-opt
// move from position i could take, or `last` when none can: positions are
// ruled out, four at a time, when either new leg is surely at least as long
// as the current cost. The bound is conservative: current² rounded and then
// widened by a few units in the last place is still at least the exact
// square, so nothing the exact test would take is skipped. A current cost of
// at most 1e-6 can never improve by the margin, so underflow is harmless.
// Eight positions are tried at a time, in one instruction each where the
// processor has 256-bit vectors; the bound only skips, so every clone finds
// the same positions.
QUORVEXIA_TARGET_CLONES("avx2", "default")
std::size_t next_two_opt_candidate(std::size_t from, std::size_t last, float px, float py, float ax, float ay,
                                   float pa, const std::vector<float>& fx, const std::vector<float>& fy,
                                   const std::vector<float>& lx, const std::vector<float>& ly,
                                   const std::vector<float>& link) {
  using V8 = float __attribute__((vector_size(32)));
  constexpr float kWiden = 1.0000003f;
  std::size_t j = from;
  const V8 vpx = {px, px, px, px, px, px, px, px};
  const V8 vpy = {py, py, py, py, py, py, py, py};
  const V8 vax = {ax, ax, ax, ax, ax, ax, ax, ax};
  const V8 vay = {ay, ay, ay, ay, ay, ay, ay, ay};
  const V8 vpa = {pa, pa, pa, pa, pa, pa, pa, pa};
  const V8 widen = {kWiden, kWiden, kWiden, kWiden, kWiden, kWiden, kWiden, kWiden};
  for (; j + 8 <= last; j += 8) {
    V8 l, bx, by, dx, dy;
    std::memcpy(&l, &link[j], sizeof l);
    std::memcpy(&bx, &lx[j], sizeof bx);
    std::memcpy(&by, &ly[j], sizeof by);
    std::memcpy(&dx, &fx[j + 1], sizeof dx);
    std::memcpy(&dy, &fy[j + 1], sizeof dy);
    const V8 cur = vpa + l;
    const V8 limit = (cur * cur) * widen;
    bx = vpx - bx;
    by = vpy - by;
    dx = vax - dx;
    dy = vay - dy;
    const auto possible = (bx * bx + by * by < limit) & (dx * dx + dy * dy < limit);
    std::uint64_t lanes[4];
    std::memcpy(lanes, &possible, sizeof lanes);
    if ((lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0) break;
  }
  for (; j < last; ++j) {
    const float cur = pa + link[j];
    const float limit = (cur * cur) * kWiden;
    const float bx = px - lx[j];
    const float by = py - ly[j];
    const float dx = ax - fx[j + 1];
    const float dy = ay - fy[j + 1];
    if (bx * bx + by * by < limit && dx * dx + dy * dy < limit) return j;
  }
  return last;
}

// 2-opt over a working order: reverses spans of strokes (and the points of
// the open ones among them) while that shortens the travel from the origin
// through the sequence. The return to the first stroke is not counted.
void two_opt(std::vector<Ends>& seq) {
  const std::size_t n = seq.size();
  // End points by position, kept in step with `seq`, and link[k]: the
  // Euclidean travel from stroke k's end to stroke k+1's start. The lists
  // are kept by the thread from frame to frame.
  // The reversals move only these lists and `at`: per position the
  // stroke's place in `seq` as given, whether it is closed and whether it
  // has been flipped; `seq` is rebuilt from them at the end.
  struct Lists {
    std::vector<float> fx, fy, lx, ly, link;
    std::vector<std::uint32_t> at;
    std::vector<Ends> given;
  };
  thread_local Lists lists;
  constexpr std::uint32_t kClosed = 1u << 30;
  constexpr std::uint32_t kFlipped = 1u << 31;
  constexpr std::uint32_t kPlace = kClosed - 1;
  std::vector<std::uint32_t>& at = lists.at;
  at.resize(n);
  for (std::size_t k = 0; k < n; ++k) at[k] = static_cast<std::uint32_t>(k) | (seq[k].closed ? kClosed : 0u);
  std::vector<float>& fx = lists.fx;
  std::vector<float>& fy = lists.fy;
  std::vector<float>& lx = lists.lx;
  std::vector<float>& ly = lists.ly;
  std::vector<float>& link = lists.link;
  fx.assign(n, 0.0f);
  fy.assign(n, 0.0f);
  lx.assign(n, 0.0f);
  ly.assign(n, 0.0f);
  link.assign(n, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    fx[k] = seq[k].first.x;
    fy[k] = seq[k].first.y;
    lx[k] = seq[k].last.x;
    ly[k] = seq[k].last.y;
  }
  auto update_links = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k <= to && k + 1 < n; ++k) {
      link[k] = euclidean_distance(Xy{lx[k], ly[k]}, Xy{fx[k + 1], fy[k + 1]});
    }
  };
  update_links(0, n - 2);

  const auto apply_reversal = [&](std::size_t i, std::size_t j) {
    const auto lo = static_cast<std::ptrdiff_t>(i);
    const auto hi = static_cast<std::ptrdiff_t>(j) + 1;
    std::reverse(at.begin() + lo, at.begin() + hi);
    std::reverse(fx.begin() + lo, fx.begin() + hi);
    std::reverse(fy.begin() + lo, fy.begin() + hi);
    std::reverse(lx.begin() + lo, lx.begin() + hi);
    std::reverse(ly.begin() + lo, ly.begin() + hi);
    bool any_closed = false;
    for (std::size_t k = i; k <= j; ++k) {
      if (at[k] & kClosed) {
        any_closed = true;
        continue;
      }
      at[k] ^= kFlipped;
      std::swap(fx[k], lx[k]);
      std::swap(fy[k], ly[k]);
    }
    if (any_closed) {
      update_links(i == 0 ? 0 : i - 1, j);
      return;
    }
    // With every stroke of the span flipped, the travel inside it is the
    // old travel backwards: the same distances (the differences only change
    // sign), in reverse order. Only the two joins at its ends are new.
    std::reverse(link.begin() + lo, link.begin() + static_cast<std::ptrdiff_t>(j));
    if (i > 0) update_links(i - 1, i - 1);
    update_links(j, j);
  };

  for (int pass = 0; pass < kPassAndMoveLimit; ++pass) {
    bool changed = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const float px = i == 0 ? 0.0f : lx[i - 1];
      const float py = i == 0 ? 0.0f : ly[i - 1];
      float ax = fx[i];
      float ay = fy[i];
      float pa = i == 0 ? euclidean_distance(Xy{px, py}, Xy{ax, ay}) : link[i - 1];
      std::size_t j = i + 1;
      while (j < n) {
        if (j + 1 < n) j = next_two_opt_candidate(j, n - 1, px, py, ax, ay, pa, fx, fy, lx, ly, link);
        if (j >= n) break;
        const bool inner = j + 1 < n;
        const float current = inner ? pa + link[j] : pa;
        // Either new leg alone at least as long as the current cost
        // rules the move out: the rounded square root and the sum are
        // monotonic, and current² is exact in double precision.
        const double bound = static_cast<double>(current) * static_cast<double>(current);
        const float bx = px - lx[j];
        const float by = py - ly[j];
        const float pb2 = bx * bx + by * by;
        bool move = false;
        if (static_cast<double>(pb2) < bound) {
          if (inner) {
            const float dx = ax - fx[j + 1];
            const float dy = ay - fy[j + 1];
            const float ad2 = dx * dx + dy * dy;
            move = static_cast<double>(ad2) < bound &&
                   current > std::sqrt(pb2) + std::sqrt(ad2) + kImprovementMargin;
          } else {
            move = current > std::sqrt(pb2) + kImprovementMargin;
          }
        }
        if (move) {
          apply_reversal(i, j);
          ax = fx[i];
          ay = fy[i];
          pa = i == 0 ? euclidean_distance(Xy{px, py}, Xy{ax, ay}) : link[i - 1];
          changed = true;
        }
        ++j;
      }
    }
    if (!changed) break;
  }
  std::vector<Ends>& given = lists.given;
  given.assign(seq.begin(), seq.end());
  for (std::size_t k = 0; k < n; ++k) {
    seq[k] = given[at[k] & kPlace];
    if (at[k] & kFlipped) seq[k].flip();
  }
}

}  // namespace

void emit_trimmed_segment(std::span<const PathPoint> points, std::size_t start, std::size_t end,
                          PathFrame& out) {
  end = std::min(end, points.size());
  std::size_t first = end;
  for (std::size_t k = start; k < end; ++k) {
    if (!points[k].is_dark()) {
      first = k;
      break;
    }
  }
  if (first == end) return;
  std::size_t last = first;
  for (std::size_t k = end; k-- > first;) {
    if (!points[k].is_dark()) {
      last = k;
      break;
    }
  }
  Stroke s;
  s.points.assign(points.begin() + static_cast<std::ptrdiff_t>(first),
                  points.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  s.trimmed = true;
  s.preordered = false;
  out.push_back(std::move(s));
}

PathFrame split_dark_runs(PathFrame frame, std::uint64_t min_run) {
  PathFrame out;
  out.reserve(frame.size());
  for (Stroke& stroke : frame) {
    const std::vector<PathPoint>& pts = stroke.points;
    const std::size_t count = pts.size();
    if (count == 0) continue;

    bool split = false;
    std::uint64_t dark_run = 0;
    for (const PathPoint& p : pts) {
      if (p.is_dark()) {
        if (++dark_run >= min_run) {
          split = true;
          break;
        }
      } else {
        dark_run = 0;
      }
    }

    if (split) {
      std::size_t s = 0;
      std::size_t k = 0;
      while (k < count) {
        if (!pts[k].is_dark()) {
          ++k;
          continue;
        }
        std::size_t l = k;
        while (l < count && pts[l].is_dark()) ++l;
        if (l - k >= min_run) {
          if (k > s) emit_trimmed_segment(pts, s, k, out);
          s = l;
        }
        k = l;
      }
      if (s < count) emit_trimmed_segment(pts, s, count, out);
      continue;
    }

    std::size_t first = 0;
    while (first < count && pts[first].is_dark()) ++first;
    if (first == count) continue;  // dark points only
    std::size_t end = count;
    while (pts[end - 1].is_dark()) --end;
    if (first == 0 && end == count) {
      out.push_back(std::move(stroke));
    } else {
      Stroke trimmed;
      trimmed.points.assign(pts.begin() + static_cast<std::ptrdiff_t>(first),
                            pts.begin() + static_cast<std::ptrdiff_t>(end));
      trimmed.trimmed = stroke.trimmed;
      trimmed.preordered = stroke.preordered;
      out.push_back(std::move(trimmed));
    }
  }
  return out;
}

PathFrame nn_with_optional_2opt(PathFrame frame) {
  if (frame.size() < 2) return frame;
  frame = drop_empty(std::move(frame));
  const std::size_t n = frame.size();
  if (n < 2) return frame;

  thread_local NearestPool pool;
  thread_local std::vector<Ends> seq;
  pool.fill(frame);
  seq.clear();
  seq.reserve(n);
  Xy current{};
  while (!pool.empty()) {
    Ends chosen = pool.take_nearest(current);
    if (chosen.reversed && chosen.closed) chosen.flip();  // chosen by its end, kept as drawn
    current = chosen.last;
    seq.push_back(chosen);
  }

  if (n >= kTwoOptMinStrokes && n <= kTwoOptMaxStrokes) two_opt(seq);
  put_in_order(frame, seq);
  return frame;
}

PathFrame order_and_reverse_paths(PathFrame frame) {
  frame = drop_empty(std::move(frame));
  if (frame.size() < 2) return frame;
  return route_eulerian(std::move(frame));
}

RoutedPaths route_paths_respecting_input_order(PathFrame frame, bool optimize_path_order,
                                               bool allow_path_reversal) {
  frame = drop_empty(std::move(frame));
  if (!optimize_path_order || frame.size() <= 1) return RoutedPaths{std::move(frame), false};

  const bool all_preordered =
      std::all_of(frame.begin(), frame.end(), [](const Stroke& s) { return s.preordered; });
  // The copy of the input order and the greedy pass's lists are kept by the
  // thread from frame to frame; so are the point lists of the strokes the
  // copy replaces.
  struct Lists {
    StrokeStore store;
    PathFrame input_order;
    std::vector<Ends> remaining;
    std::vector<Ends> seq;
  };
  thread_local Lists lists;
  PathFrame& input_order = lists.input_order;
  lists.store.give_back_all(input_order);
  if (all_preordered) {
    for (const Stroke& s : frame) input_order.push_back(lists.store.copy_of(s));
  }

  PathFrame optimised;
  if (allow_path_reversal) {
    optimised = route_eulerian(std::move(frame));
  } else {
    // Greedy by start point, never reversing.
    const std::size_t n = frame.size();
    std::vector<Ends>& remaining = lists.remaining;
    remaining.clear();
    remaining.reserve(n);
    for (std::size_t k = 0; k < n; ++k) remaining.push_back(ends_of(frame[k], static_cast<std::uint32_t>(k)));
    std::vector<Ends>& seq = lists.seq;
    seq.clear();
    seq.reserve(n);
    Xy current{};
    while (!remaining.empty()) {
      std::size_t best = 0;
      float best_d = std::numeric_limits<float>::infinity();
      for (std::size_t k = 0; k < remaining.size(); ++k) {
        const float d = squared_distance(current, remaining[k].first);
        if (d < best_d) {
          best = k;
          best_d = d;
        }
      }
      const Ends chosen = remaining[best];
      remaining[best] = remaining.back();
      remaining.pop_back();
      current = chosen.last;
      seq.push_back(chosen);
    }
    put_in_order(frame, seq);
    optimised = std::move(frame);
  }

  if (all_preordered) {
    const CyclicRouteCost kept = cyclic_route_cost(input_order);
    const CyclicRouteCost best = cyclic_route_cost(optimised);
    if (kept.jumps <= best.jumps && kept.total <= 1.25f * best.total + 0.05f) {
      // The optimised strokes stay behind, their lists given back next time.
      input_order.swap(optimised);
      return RoutedPaths{std::move(optimised), true};
    }
  }
  return RoutedPaths{std::move(optimised), false};
}

CyclicRouteCost cyclic_route_cost(std::span<const Stroke> strokes) {
  CyclicRouteCost cost;
  const auto add = [&](const Stroke& from, const Stroke& to) {
    const float g = gap(xy_of(from.points.back()), xy_of(to.points.front()));
    if (g > kJumpThreshold) ++cost.jumps;
    cost.total += g;
  };
  // The drawn strokes in order, then from the last back to the first.
  const Stroke* first = nullptr;
  const Stroke* previous = nullptr;
  for (const Stroke& s : strokes) {
    if (s.points.empty()) continue;
    if (previous) add(*previous, s);
    if (!first) first = &s;
    previous = &s;
  }
  if (first) add(*previous, *first);
  return cost;
}

float cyclic_transition_distance(std::span<const Stroke> strokes) { return cyclic_route_cost(strokes).total; }

std::vector<PathFrame> cyclic_route_alternatives(std::span<const Stroke> strokes, bool allow_reversal) {
  AlternativeOrders orders;
  cyclic_route_alternative_orders(strokes, allow_reversal, orders);
  std::vector<PathFrame> result;
  for (std::size_t k = 0; k < orders.count; ++k) {
    PathFrame& frame = result.emplace_back();
    for (const PlacedStroke& placed : orders.orders[k]) {
      frame.push_back(strokes[placed.stroke]);
      if (placed.reversed) reverse_points(frame.back().points);
    }
  }
  return result;
}

void cyclic_route_alternative_orders(std::span<const Stroke> strokes, bool allow_reversal,
                                     AlternativeOrders& result) {
  result.count = 0;
  const auto add_order = [&](std::span<const Ends> seq) {
    std::vector<PlacedStroke>& order = result.orders[result.count++];
    order.clear();
    for (const Ends& e : seq) order.push_back(PlacedStroke{e.stroke, e.reversed});
  };
  // The working lists are kept by the thread from frame to frame.
  struct Lists {
    std::vector<Ends> w;
    std::vector<float> prefix;
    std::vector<float> flip_gaps;
    std::vector<std::uint8_t> flipped;
    std::vector<float> gaps;
    std::vector<std::uint32_t> order;
    std::vector<Ends> seq;
  };
  thread_local Lists lists;
  std::vector<Ends>& w = lists.w;
  w.clear();
  w.reserve(strokes.size());
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    if (!strokes[k].points.empty()) w.push_back(ends_of(strokes[k], static_cast<std::uint32_t>(k)));
  }
  const std::size_t n = w.size();
  if (n < kAlternativesMinStrokes || n > kAlternativesMaxStrokes) return;

  // Every candidate total is summed transition by transition in route
  // order, exactly as a full recount would; the partial sums of the
  // transitions a change leaves in place are reused rather than re-added.
  std::vector<float>& prefix = lists.prefix;
  prefix.assign(n + 1, 0.0f);

  if (allow_reversal) {
    // gaps[((k * 2 + ok) * n + m) * 2 + om]: from stroke k to stroke m,
    // each either as it stands (0) or reversed (1).
    std::vector<float>& gaps = lists.flip_gaps;
    gaps.assign(n * n * 4, 0.0f);
    for (std::size_t k = 0; k < n; ++k) {
      for (std::size_t m = 0; m < n; ++m) {
        gaps[((k * 2 + 0) * n + m) * 2 + 0] = gap(w[k].last, w[m].first);
        gaps[((k * 2 + 0) * n + m) * 2 + 1] = gap(w[k].last, w[m].last);
        gaps[((k * 2 + 1) * n + m) * 2 + 0] = gap(w[k].first, w[m].first);
        gaps[((k * 2 + 1) * n + m) * 2 + 1] = gap(w[k].first, w[m].last);
      }
    }
    std::vector<std::uint8_t>& flipped = lists.flipped;
    flipped.assign(n, 0);
    auto transition = [&](std::size_t t, std::size_t flip) {
      const std::size_t k = t;
      const std::size_t m = (t + 1) % n;
      const std::size_t ok = flipped[k] ^ (k == flip ? 1 : 0);
      const std::size_t om = flipped[m] ^ (m == flip ? 1 : 0);
      return gaps[((k * 2 + ok) * n + m) * 2 + om];
    };
    bool any = false;
    for (int iteration = 0; iteration < kPassAndMoveLimit; ++iteration) {
      prefix[0] = 0.0f;
      for (std::size_t t = 0; t < n; ++t) prefix[t + 1] = prefix[t] + transition(t, n);
      const float base = prefix[n];
      bool found = false;
      std::size_t best = 0;
      float best_total = 0.0f;
      for (std::size_t i = 0; i < n; ++i) {
        if (w[i].closed) continue;
        // Flipping stroke i changes transitions i - 1 and i (cyclically).
        const std::size_t from = i == 0 ? 0 : i - 1;
        float total = prefix[from];
        for (std::size_t t = from; t < n; ++t) total += transition(t, i);
        if (base > total + kImprovementMargin && (!found || total < best_total)) {
          found = true;
          best = i;
          best_total = total;
        }
      }
      if (!found) break;
      flipped[best] ^= 1;
      any = true;
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (flipped[k]) w[k].flip();
    }
    if (any) add_order(w);
  }

  // Relocation over an index order of `w`; gaps[k * n + m] from k to m.
  std::vector<float>& gaps = lists.gaps;
  gaps.assign(n * n, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t m = 0; m < n; ++m) gaps[k * n + m] = gap(w[k].last, w[m].first);
  }
  const bool all_finite = std::all_of(gaps.begin(), gaps.end(), [](float g) { return std::isfinite(g); });
  const auto g = [&](std::size_t from, std::size_t to) { return static_cast<double>(gaps[from * n + to]); };
  std::vector<std::uint32_t>& order = lists.order;
  order.resize(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::uint32_t>(k);
  bool moved = false;
  for (int iteration = 0; iteration < kPassAndMoveLimit; ++iteration) {
    prefix[0] = 0.0f;
    double base_real = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
      prefix[t + 1] = prefix[t] + gaps[order[t] * n + order[(t + 1) % n]];
      base_real += g(order[t], order[(t + 1) % n]);
    }
    const float base = prefix[n];
    bool found = false;
    std::size_t best_i = 0;
    std::size_t best_j = 0;
    float best_total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      // Taking x out joins its neighbours a and b.
      const std::size_t x = order[i];
      const std::size_t a = order[(i + n - 1) % n];
      const std::size_t b = order[(i + 1) % n];
      const double without_x = base_real - g(a, x) - g(x, b) + g(a, b);
      const auto shortened = [&](std::size_t k) { return order[k < i ? k : k + 1]; };
      for (std::size_t j = 0; j < n; ++j) {
        if (j == i) continue;
        if (all_finite) {
          // The exact total of the new cycle, in double precision
          // (its error is far below 1e-12 of the magnitudes summed),
          // less the rounding of a float sum of n non-negative terms
          // (far below 1e-5 of the total): when even this lower end
          // cannot beat the base or the best so far, the float total
          // cannot either.
          const std::size_t c = shortened((j + n - 2) % (n - 1));
          const std::size_t d = shortened(j % (n - 1));
          const double added = g(c, x) + g(x, d);
          const double real = without_x - g(c, d) + added;
          const double low = real * (1.0 - 1e-5) - 1e-12 * (base_real + g(a, b) + added);
          if (low >= static_cast<double>(base)) continue;
          if (found && low >= static_cast<double>(best_total)) continue;
        }
        // Remove position i and insert it at position j of the
        // shortened order; positions before min(i, j) stay.
        const auto at = [&](std::size_t p) -> std::size_t {
          if (j < i) {
            if (p < j || p > i) return order[p];
            return p == j ? order[i] : order[p - 1];
          }
          if (p < i || p > j) return order[p];
          return p == j ? order[i] : order[p + 1];
        };
        const std::size_t lo = std::min(i, j);
        const std::size_t from = lo == 0 ? 0 : lo - 1;
        float total = prefix[from];
        std::size_t current = at(from);
        for (std::size_t t = from; t + 1 < n; ++t) {
          const std::size_t next = at(t + 1);
          total += gaps[current * n + next];
          current = next;
        }
        total += gaps[current * n + at(0)];
        if (base > total + kImprovementMargin && (!found || total < best_total)) {
          found = true;
          best_i = i;
          best_j = j;
          best_total = total;
        }
      }
    }
    if (!found) break;
    const std::uint32_t item = order[best_i];
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(best_i));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(best_j), item);
    moved = true;
  }
  if (moved) {
    std::vector<Ends>& seq = lists.seq;
    seq.clear();
    for (std::uint32_t k : order) seq.push_back(w[k]);
    add_order(seq);
  }
}

std::vector<FlatPoint> flatten_paths_with_blanking(std::span<const Stroke> strokes) {
  std::vector<FlatPoint> out;
  flatten_paths_with_blanking_into(strokes, out);
  return out;
}

void flatten_paths_with_blanking_into(std::span<const Stroke> strokes, std::vector<FlatPoint>& out) {
  std::size_t total = 0;
  for (const Stroke& s : strokes) total += s.points.size() + 2;
  out.clear();
  out.reserve(total);
  const std::size_t n = strokes.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::vector<PathPoint>& pts = strokes[k].points;
    if (pts.empty()) continue;
    if (k > 0) out.push_back(FlatPoint{pts.front().x, pts.front().y, std::nullopt, true});
    for (const PathPoint& p : pts) out.push_back(FlatPoint{p.x, p.y, Rgb8{p.r, p.g, p.b}, false});
    if (k + 1 < n) out.push_back(FlatPoint{pts.back().x, pts.back().y, std::nullopt, true});
  }
}

}  // namespace quorvexia::engine
