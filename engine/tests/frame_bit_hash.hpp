// Scalars and frames fed into a BitHash with the exact bits of every value:
// the tests that pin evaluation results compare or record these hashes.
#pragma once

#include <span>
#include <variant>

#include "engine/frame/frame.hpp"
#include "engine/graph/scalar/scalar.hpp"
#include "engine/tests/bit_hash.hpp"

namespace quorvexia::engine::test {

inline void hash_scalar(BitHash& h, const graph::Scalar& s) {
  using graph::Scalar;
  h.u64(s.value.index());
  if (const auto* u = std::get_if<Scalar::Uniform>(&s.value)) {
    h.f32(u->value);
    h.u64(u->count);
  } else if (const auto* p = std::get_if<Scalar::UniformPrecise>(&s.value)) {
    h.f32(p->value);
    h.f64(p->precise);
    h.u64(p->count);
  } else {
    const std::span<const float> xs = std::get<Scalar::Varying>(s.value).values.span();
    h.u64(xs.size());
    for (float x : xs) h.f32(x);
  }
}

inline void hash_frame(BitHash& h, const FrameGraph& frame) {
  h.u64(frame.size());
  for (const FrameSegment& seg : frame) {
    h.u64(seg.value.index());
    if (const auto* s = std::get_if<Stroke>(&seg.value)) {
      h.u64(s->points.size());
      h.u64((s->trimmed ? 1u : 0u) | (s->preordered ? 2u : 0u));
      for (const PathPoint& p : s->points) {
        h.f32(p.x);
        h.f32(p.y);
        h.f32(p.z);
        h.u64(p.r | (p.g << 8) | (p.b << 16));
      }
    } else if (const auto* run = std::get_if<FrameSegment::Authored>(&seg.value)) {
      h.u64(run->points.size());
      for (const AuthoredPoint& p : run->points) {
        h.f32(p.x);
        h.f32(p.y);
        h.u64(p.r | (p.g << 8) | (p.b << 16) | (p.blanked ? 1u << 24 : 0u));
      }
    } else {
      const auto& p = std::get<FrameSegment::Point>(seg.value);
      h.f32(p.x);
      h.f32(p.y);
      h.u64(p.r | (p.g << 8) | (p.b << 16));
    }
  }
}

// The hash of one frame alone.
inline std::uint64_t frame_bits(const FrameGraph& frame) {
  BitHash h;
  hash_frame(h, frame);
  return h.h;
}
inline std::uint64_t scalar_bits(const graph::Scalar& s) {
  BitHash h;
  hash_scalar(h, s);
  return h.h;
}

}  // namespace quorvexia::engine::test
