#include "engine/engine/graph/ops/dotter.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr float kEps = 1.1920929e-7f;

struct PathInfo {
    std::vector<float> arc_lengths;
    float length = 0.0f;
    bool closed = false;
    bool degenerate = false;
};

std::vector<float> compute_arc_lengths(const std::vector<PathPoint>& pts) {
    std::vector<float> arc(std::max<std::size_t>(pts.size(), 1), 0.0f);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const float dx = pts[i].x - pts[i - 1].x;
        const float dy = pts[i].y - pts[i - 1].y;
        const float dz = pts[i].z - pts[i - 1].z;
        arc[i] = arc[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return arc;
}

float corner_angle(const PathPoint& prev, const PathPoint& at, const PathPoint& next) {
    const float ux = prev.x - at.x, uy = prev.y - at.y;
    const float vx = next.x - at.x, vy = next.y - at.y;
    return std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy)) * 57.29578f;
}

// Indices of the points where the path turns by more than 180 - threshold
// degrees; the first point of a closed path is tested last.
std::vector<std::size_t> detect_corners(const std::vector<PathPoint>& pts, bool closed, float threshold) {
    std::vector<std::size_t> corners;
    const std::size_t n = pts.size();
    if (n < 3) return corners;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (threshold > corner_angle(pts[i - 1], pts[i], pts[i + 1])) corners.push_back(i);
    }
    if (closed && threshold > corner_angle(pts[n - 2], pts[0], pts[1])) corners.push_back(0);
    return corners;
}

bool stroke_closed(const Stroke& s) {
    if (s.trimmed || s.points.size() <= 2) return false;
    const float dx = s.points.front().x - s.points.back().x;
    const float dy = s.points.front().y - s.points.back().y;
    return dx * dx + dy * dy < 1e-6f;
}

std::vector<float> corner_positions(const Stroke& s, const PathInfo& info, std::size_t c, float phase,
                                    float angle_limit) {
    std::vector<float> anchors;
    for (std::size_t i : detect_corners(s.points, info.closed, angle_limit)) anchors.push_back(info.arc_lengths[i]);
    if (info.closed && anchors.empty()) return compute_uniform_dot_positions(c, true, info.length, phase);
    if (!info.closed) {
        if (std::find(anchors.begin(), anchors.end(), 0.0f) == anchors.end()) anchors.push_back(0.0f);
        if (std::find(anchors.begin(), anchors.end(), info.length) == anchors.end()) anchors.push_back(info.length);
    }
    std::stable_sort(anchors.begin(), anchors.end());
    std::vector<float> kept;
    for (float a : anchors) {
        if (kept.empty() || !(std::fabs(a - kept.back()) < kEps)) kept.push_back(a);
    }
    const std::size_t k = kept.size();
    if (k >= c) return kept;

    struct Interval {
        float start, length;
    };
    std::vector<Interval> intervals;
    for (std::size_t i = 0; i + 1 < k; ++i) intervals.push_back({kept[i], kept[i + 1] - kept[i]});
    if (info.closed && k > 0) intervals.push_back({kept[k - 1], kept[0] + info.length - kept[k - 1]});
    std::erase_if(intervals, [](const Interval& iv) { return iv.length <= kEps; });
    float total = 0.0f;
    for (const Interval& iv : intervals) total += iv.length;
    if (total < kEps) return kept;

    std::vector<float> positions = kept;
    const float spare = static_cast<float>(c - k);
    for (const Interval& iv : intervals) {
        const float j = round_half_away(iv.length / total * spare);
        if (!(j > 0.0f)) continue;
        const float step = iv.length / (j + 1.0f);
        const auto count = static_cast<std::size_t>(j);
        for (std::size_t q = 0; q <= count; ++q) {
            const float v = (static_cast<float>(q) + phase) * step;
            if (!(v > 0.0f && v < iv.length)) continue;
            float pos = iv.start + v;
            if (info.closed) {
                pos = std::fmod(pos, info.length);
                if (pos < 0.0f) pos += info.length;
            }
            positions.push_back(pos);
        }
    }
    std::stable_sort(positions.begin(), positions.end());
    return positions;
}

struct Placed {
    float x, y;
    std::uint8_t r, g, b;
};

std::uint8_t lerp_truncated(std::uint8_t a, std::uint8_t b, float t) {
    const float fa = static_cast<float>(a);
    return static_cast<std::uint8_t>(std::clamp(fa + (static_cast<float>(b) - fa) * t, 0.0f, 255.0f));
}

Placed place(const Stroke& s, const PathInfo& info, float pos) {
    const auto& P = s.points;
    const auto& A = info.arc_lengths;
    auto at = [&](std::size_t i) { return Placed{P[i].x, P[i].y, P[i].r, P[i].g, P[i].b}; };
    if (!std::isfinite(pos) || !std::isfinite(info.length)) return at(0);
    pos = std::clamp(pos, 0.0f, info.length);
    const std::size_t i = static_cast<std::size_t>(std::lower_bound(A.begin(), A.end(), pos) - A.begin());
    const std::size_t n = P.size();
    if (i < n && A[i] == pos) return at(i);
    if (i == 0) return at(0);
    if (i >= n) return at(n - 1);
    const float span = A[i] - A[i - 1];
    const float t = span > kEps ? (pos - A[i - 1]) / span : 0.0f;
    const PathPoint& p = P[i - 1];
    const PathPoint& q = P[i];
    return Placed{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, lerp_truncated(p.r, q.r, t),
                  lerp_truncated(p.g, q.g, t), lerp_truncated(p.b, q.b, t)};
}

Rgb8 given_color(const ColorArg& color, std::size_t k) {
    RgbF c{1.0f, 1.0f, 1.0f};
    if (const auto* u = std::get_if<ColorArg::Uniform>(&color.value)) {
        c = u->rgb;
    } else {
        const auto& list = std::get<std::span<const RgbF>>(color.value);
        if (!list.empty()) c = list[std::min(k, list.size() - 1)];
    }
    auto channel = [](float v) { return color_channel_u8(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return Rgb8{channel(c.r), channel(c.g), channel(c.b)};
}

std::uint8_t dim_truncated(std::uint8_t c, float k) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * k, 0.0f, 255.0f));
}

}  // namespace

std::vector<float> compute_uniform_dot_positions(std::size_t n, bool closed, float length, float phase) {
    std::vector<float> out;
    if (n == 0) return out;
    out.reserve(n);
    const float spacing = length / static_cast<float>(n);
    const float offset = phase * spacing;
    if (closed) {
        for (std::size_t i = 0; i < n; ++i) out.push_back(std::fmod(static_cast<float>(i) * spacing + offset, length));
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const float v = static_cast<float>(i) * spacing + offset;
            if (v >= 0.0f && v <= length) out.push_back(v);
        }
        for (std::size_t i = 0; i < n && out.size() < n; ++i) {
            const float v = static_cast<float>(i) * spacing + offset - length;
            if (v >= 0.0f && v <= length) out.push_back(v);
        }
    }
    std::stable_sort(out.begin(), out.end());
    return out;
}

FrameGraph apply_dotter(const FrameGraph& frame, const DotterParams& params) {
    const std::size_t dots_total =
        std::isnan(params.count)
            ? 0
            : static_cast<std::size_t>(std::clamp(round_half_away(params.count), 1.0f, 200.0f));
    float phase = std::fmod(params.phase, 1.0f);
    if (phase < 0.0f) phase += 1.0f;
    const float mix = std::clamp(params.path_mix, 0.0f, 1.0f);
    const float path_brightness = std::min(2.0f * mix, 1.0f);
    const float dot_brightness = std::min(2.0f * (1.0f - mix), 1.0f);
    const float angle_limit = 180.0f - std::clamp(params.corner_threshold, 5.0f, 170.0f);

    // 1. Working strokes; single points set aside.
    FrameGraph out;
    std::vector<Stroke> strokes;
    for (const FrameSegment& seg : frame) {
        if (const auto* s = std::get_if<Stroke>(&seg.value)) {
            strokes.push_back(*s);
        } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
            bool any_lit = false;
            Stroke current;
            for (const AuthoredPoint& p : run->points) {
                if (p.blanked) {
                    if (!current.points.empty()) strokes.push_back(std::exchange(current, Stroke{}));
                    continue;
                }
                any_lit = true;
                current.points.push_back(PathPoint{p.x, p.y, 0.0f, p.r, p.g, p.b});
            }
            if (!current.points.empty()) strokes.push_back(std::move(current));
            if (!any_lit) strokes.push_back(Stroke{{PathPoint{}}, false, false});
        } else {
            out.push_back(seg);
        }
    }
    if (strokes.empty()) return out;

    // 2. Path data.
    std::vector<PathInfo> infos(strokes.size());
    float total_length = 0.0f;
    std::size_t usable = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        PathInfo& info = infos[i];
        info.arc_lengths = compute_arc_lengths(strokes[i].points);
        info.length = info.arc_lengths.back();
        info.closed = stroke_closed(strokes[i]);
        info.degenerate = strokes[i].points.size() < 2 || info.length < kEps;
        if (info.degenerate) {
            info.length = 0.0f;
            info.closed = false;
        } else {
            total_length += info.length;
            ++usable;
        }
    }

    // 3. Dots per path.
    std::vector<std::size_t> dots(strokes.size(), 0);
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        if (infos[i].degenerate) dots[i] = 1;
    }
    if (!(total_length < kEps) && usable > 0) {
        const float d = static_cast<float>(dots_total);
        std::vector<float> remainder(strokes.size(), 0.0f);
        std::vector<std::size_t> order;
        std::size_t assigned = 0;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            if (infos[i].degenerate) continue;
            const float share = d * infos[i].length / total_length;
            const float base = std::max(std::floor(share), 1.0f);
            dots[i] = static_cast<std::size_t>(base);
            remainder[i] = share - base;
            assigned += dots[i];
            order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
        for (std::size_t i = 0; i < order.size() && assigned < dots_total; ++i) {
            ++dots[order[i]];
            ++assigned;
        }
    }

    // 4 - 8. Dots, path by path.
    std::size_t dot_index = 0;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const Stroke& s = strokes[i];
        const PathInfo& info = infos[i];
        if (info.degenerate) {
            if (s.points.empty()) continue;
            const PathPoint& p = s.points.front();
            Rgb8 c{p.r, p.g, p.b};
            if (params.color) c = given_color(*params.color, dot_index);
            ++dot_index;
            out.push_back(FrameSegment{FrameSegment::Point{p.x, p.y, c.r, c.g, c.b}});
            continue;
        }
        if (dot_brightness <= 0.0f) continue;
        const std::vector<float> positions =
            params.corner_mode ? corner_positions(s, info, dots[i], phase, angle_limit)
                               : compute_uniform_dot_positions(dots[i], info.closed, info.length, phase);
        for (float pos : positions) {
            const std::size_t k = dot_index++;
            const Placed at = place(s, info, pos);
            if (at.r == 0 && at.g == 0 && at.b == 0) continue;
            const Rgb8 chosen = params.color ? given_color(*params.color, k) : Rgb8{at.r, at.g, at.b};
            const Rgb8 lit{dim_truncated(chosen.r, dot_brightness), dim_truncated(chosen.g, dot_brightness),
                           dim_truncated(chosen.b, dot_brightness)};
            const bool chosen_black = chosen.r == 0 && chosen.g == 0 && chosen.b == 0;
            const bool lit_black = lit.r == 0 && lit.g == 0 && lit.b == 0;
            if (lit_black && !chosen_black) continue;
            out.push_back(FrameSegment{FrameSegment::Point{at.x, at.y, lit.r, lit.g, lit.b}});
        }
    }

    // 9. The dimmed paths.
    if (path_brightness > 0.0f) {
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            if (infos[i].degenerate) continue;
            Stroke copy = std::move(strokes[i]);
            for (PathPoint& p : copy.points) {
                p.r = dim_truncated(p.r, path_brightness);
                p.g = dim_truncated(p.g, path_brightness);
                p.b = dim_truncated(p.b, path_brightness);
            }
            out.push_back(FrameSegment{std::move(copy)});
        }
    }
    return out;
}

}  // namespace quorvexia::engine::graph
