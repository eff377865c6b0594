#include "engine/engine/graph/ops/trim.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr float kEps = 1.1920929e-7f;
constexpr float kOneMinusEps = 0.99999988f;
constexpr float kZeroLength = 1e-6f;
constexpr float kMinPiece = 0.001f;

float dist3(const PathPoint& p, const PathPoint& q) {
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float dz = q.z - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float dist2(const AuthoredPoint& p, const AuthoredPoint& q) {
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

std::uint8_t lerp_channel(std::uint8_t a, std::uint8_t b, float u) {
    const float fa = static_cast<float>(a);
    return color_channel_u8(fa + (static_cast<float>(b) - fa) * u);
}

PathPoint lerp(const PathPoint& p, const PathPoint& q, float u) {
    return PathPoint{p.x + (q.x - p.x) * u,       p.y + (q.y - p.y) * u,       p.z + (q.z - p.z) * u,
                     lerp_channel(p.r, q.r, u), lerp_channel(p.g, q.g, u), lerp_channel(p.b, q.b, u)};
}

AuthoredPoint lerp(const AuthoredPoint& p, const AuthoredPoint& q, float u) {
    return AuthoredPoint{p.x + (q.x - p.x) * u,       p.y + (q.y - p.y) * u,       lerp_channel(p.r, q.r, u),
                         lerp_channel(p.g, q.g, u), lerp_channel(p.b, q.b, u), false};
}

float stroke_length(const Stroke& s) {
    float len = 0.0f;
    for (std::size_t i = 1; i < s.points.size(); ++i) len += dist3(s.points[i - 1], s.points[i]);
    return len;
}

float authored_length(const FrameSegment::Authored& a) {
    float len = 0.0f;
    for (std::size_t i = 1; i < a.points.size(); ++i) {
        const AuthoredPoint& p = a.points[i - 1];
        const AuthoredPoint& q = a.points[i];
        if (!p.blanked && !q.blanked) len += dist2(p, q);
    }
    return len;
}

float segment_length(const FrameSegment& seg) {
    if (const auto* s = std::get_if<Stroke>(&seg.value)) return stroke_length(*s);
    if (const auto* a = std::get_if<FrameSegment::Authored>(&seg.value)) return authored_length(*a);
    return 0.0f;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void cut_stroke(const Stroke& stroke, float lo, float hi, FrameGraph& out) {
    Stroke piece;
    piece.trimmed = true;
    piece.preordered = false;
    float kept = 0.0f;
    float k = 0.0f;
    auto push = [&](const PathPoint& pt) {
        if (piece.points.empty() || !(piece.points.back() == pt)) piece.points.push_back(pt);
    };
    const auto& pts = stroke.points;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const PathPoint& p = pts[i - 1];
        const PathPoint& q = pts[i];
        const float d = dist3(p, q);
        if (d <= kEps) continue;
        if (lo >= k + d) {
            k += d;
            continue;
        }
        if (k >= hi) break;
        const float u0 = clamp01((lo - k) / d);
        const float u1 = clamp01((hi - k) / d);
        if (u0 >= u1) {
            k += d;
            continue;
        }
        push(u0 <= kEps ? p : lerp(p, q, u0));
        push(u1 >= kOneMinusEps ? q : lerp(p, q, u1));
        kept += d * (u1 - u0);
        k += d;
    }
    if (piece.points.size() >= 2 && kept >= kMinPiece) out.push_back(FrameSegment{std::move(piece)});
}

bool same_authored(const AuthoredPoint& a, const AuthoredPoint& b) {
    return a.x == b.x && a.y == b.y && a.blanked == b.blanked && a.r == b.r && a.g == b.g && a.b == b.b;
}

void cut_authored(const FrameSegment::Authored& run, float lo, float hi, FrameGraph& out) {
    std::vector<AuthoredPoint> pts;
    auto push = [&](const AuthoredPoint& pt) {
        if (pts.empty() || !same_authored(pts.back(), pt)) pts.push_back(pt);
    };

    // The lit piece being built: where it starts in `pts`, its kept length
    // and whether it began at a cut inside a step.
    bool in_piece = false;
    std::size_t piece_start = 0;
    float piece_kept = 0.0f;
    bool began_at_cut = false;
    std::size_t pieces_kept = 0;
    auto end_piece = [&](bool ends_at_cut) {
        if (!in_piece) return;
        in_piece = false;
        if ((ends_at_cut || began_at_cut) && piece_kept < kMinPiece) {
            pts.resize(piece_start);
        } else {
            ++pieces_kept;
        }
    };

    float k = 0.0f;
    const auto& src = run.points;
    for (std::size_t i = 1; i < src.size(); ++i) {
        const AuthoredPoint& p = src[i - 1];
        const AuthoredPoint& q = src[i];
        if (p.blanked || q.blanked) {
            end_piece(false);
            if (k >= hi) break;
            if (k < lo) continue;
            if (pts.empty() && q.blanked) continue;
            const std::size_t before = pts.size();
            push(q);
            if (!q.blanked) {
                in_piece = true;
                piece_start = before;
                piece_kept = 0.0f;
                began_at_cut = false;
            }
            continue;
        }
        const float d = dist2(p, q);
        if (d <= kEps) continue;
        if (lo >= k + d) {
            k += d;
            continue;
        }
        if (k >= hi) break;
        const float u0 = clamp01((lo - k) / d);
        const float u1 = clamp01((hi - k) / d);
        if (u0 >= u1) {
            k += d;
            continue;
        }
        if (!in_piece) {
            in_piece = true;
            piece_start = pts.size();
            piece_kept = 0.0f;
            began_at_cut = u0 > kEps;
        }
        AuthoredPoint a = u0 <= kEps ? p : lerp(p, q, u0);
        AuthoredPoint b = u1 >= kOneMinusEps ? q : lerp(p, q, u1);
        a.blanked = false;
        b.blanked = false;
        push(a);
        push(b);
        piece_kept += d * (u1 - u0);
        k += d;
        if (u1 < kOneMinusEps) {
            end_piece(true);
            break;
        }
        if (k >= hi) break;
    }
    end_piece(false);
    if (pieces_kept > 0) out.push_back(FrameSegment{FrameSegment::Authored{std::move(pts)}});
}

FrameGraph point_segments(const FrameGraph& frame) {
    FrameGraph out;
    for (const FrameSegment& seg : frame) {
        if (std::holds_alternative<FrameSegment::Point>(seg.value)) out.push_back(seg);
    }
    return out;
}

// Dims a point at position p along the kept path; never brightens a channel
// and keeps the brightest channel of a lit point at 32 or above.
template <class P>
void fade_point(P& pt, float p, float total, float f) {
    const float w = 1.0f - f * (1.0f - clamp01(p / total));
    const std::uint8_t m = std::max({pt.r, pt.g, pt.b});
    if (m == 0) return;
    const float mf = static_cast<float>(m);
    const float factor = std::max(w, std::min(mf, 32.0f) / mf);
    auto dim = [&](std::uint8_t& c) {
        const std::uint8_t v = color_channel_u8(static_cast<float>(c) * factor);
        c = std::min(c, v);
    };
    dim(pt.r);
    dim(pt.g);
    dim(pt.b);
}

}  // namespace

FrameGraph apply_trim_path(const FrameGraph& frame, float start, float end) {
    if (!std::isfinite(start) || !std::isfinite(end)) return {};
    const float s = clamp01(start);
    const float e = clamp01(end);
    if (s >= e) return {};
    if (s <= 0.0f && e >= 1.0f) return frame;

    std::vector<float> lengths;
    lengths.reserve(frame.size());
    float total = 0.0f;
    for (const FrameSegment& seg : frame) {
        lengths.push_back(segment_length(seg));
        total += lengths.back();
    }
    if (!std::isfinite(total)) return {};
    if (total < kZeroLength) return s == 0.0f ? point_segments(frame) : FrameGraph{};

    const float S = s * total;
    const float E = e * total;
    FrameGraph out;
    out.reserve(frame.size());
    float c = 0.0f;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const FrameSegment& seg = frame[i];
        const float len = lengths[i];
        if (len < kZeroLength) {
            if (std::holds_alternative<FrameSegment::Point>(seg.value) && S <= c && c < E) out.push_back(seg);
            continue;
        }
        if (S >= c + len) {
            c += len;
            continue;
        }
        if (c >= E) break;
        const float lo = std::clamp(S - c, 0.0f, len);
        const float hi = std::clamp(E - c, 0.0f, len);
        if (lo < hi) {
            if (lo <= kEps && hi >= len - kEps) {
                out.push_back(seg);
            } else if (const auto* st = std::get_if<Stroke>(&seg.value)) {
                cut_stroke(*st, lo, hi, out);
            } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
                cut_authored(*run, lo, hi, out);
            }
        }
        c += len;
    }
    return out;
}

FrameGraph apply_animated_trim_path(const FrameGraph& frame, float start, float end, float tail_fade) {
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(tail_fade)) return {};
    const float f = clamp01(tail_fade);
    if (f <= kEps) return apply_trim_path(frame, start, end);
    for (const FrameSegment& seg : frame) {
        if (!std::isfinite(segment_length(seg))) return {};
    }
    FrameGraph trimmed = apply_trim_path(frame, start, end);
    if (trimmed.empty()) return trimmed;
    float total = 0.0f;
    for (const FrameSegment& seg : trimmed) total += segment_length(seg);
    if (!std::isfinite(total) || total < kZeroLength) return trimmed;

    float p = 0.0f;
    for (FrameSegment& seg : trimmed) {
        if (auto* st = std::get_if<Stroke>(&seg.value)) {
            for (std::size_t i = 0; i < st->points.size(); ++i) {
                if (i > 0) p += dist3(st->points[i - 1], st->points[i]);
                fade_point(st->points[i], p, total, f);
            }
        } else if (auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
            auto& pts = run->points;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                if (i > 0 && !pts[i - 1].blanked && !pts[i].blanked) p += dist2(pts[i - 1], pts[i]);
                if (!pts[i].blanked) fade_point(pts[i], p, total, f);
            }
        } else if (auto* pt = std::get_if<FrameSegment::Point>(&seg.value)) {
            fade_point(*pt, p, total, f);
        }
    }
    return trimmed;
}

}  // namespace quorvexia::engine::graph
