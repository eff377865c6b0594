// Per-point helpers of the scalar kinds' evaluation: strided views of
// scalars, and element-wise maps that stay uniform when every operand is
// uniform and write into pooled buffers otherwise. Included only by the
// kinds' evaluation sources.
#pragma once

#include <cstddef>
#include <span>
#include <variant>
#include <vector>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/ops/point_values.hpp"
#include "engine/graph/scalar/scalar.hpp"

namespace quorvexia::engine::graph::point_map {

inline bool is_precise(const Scalar& s) { return std::holds_alternative<Scalar::UniformPrecise>(s.value); }

// The values of a scalar at the points 0..n-1 as a strided view: a uniform
// value repeats (stride 0), a per-point vector is read element by element.
struct Lane {
  const float* p = nullptr;
  std::size_t stride = 0;
  float operator[](std::size_t i) const { return p[i * stride]; }
};

// `scratch` holds a per-point copy when a vector is shorter than n (its
// last value repeated), which the graph's own operations never produce.
inline Lane lane(const Scalar& s, std::size_t n, std::vector<float>& scratch) {
  if (const auto* u = std::get_if<Scalar::Uniform>(&s.value)) return Lane{&u->value, 0};
  if (const auto* u = std::get_if<Scalar::UniformPrecise>(&s.value)) return Lane{&u->value, 0};
  const RcVec& v = std::get<Scalar::Varying>(s.value).values;
  if (v.size() >= n) return Lane{v.data(), 1};
  scratch.resize(n);
  for (std::size_t i = 0; i < n; ++i) scratch[i] = s.at(i);
  return Lane{scratch.data(), 1};
}

// A view of a scalar for the node operations: one value or one per point.
inline PointValues point_values(const Scalar& s) {
  if (const auto* u = std::get_if<Scalar::Uniform>(&s.value))
    return PointValues(std::span<const float>(&u->value, 1));
  if (const auto* u = std::get_if<Scalar::UniformPrecise>(&s.value))
    return PointValues(std::span<const float>(&u->value, 1));
  return PointValues(std::get<Scalar::Varying>(s.value).values.span());
}

// Runs body(view) with the lane as a contiguous read or as one repeated
// value, so that the loops the body runs read no stride.
struct Repeated {
  float value;
  float operator[](std::size_t) const { return value; }
};
struct Contiguous {
  const float* p;
  float operator[](std::size_t i) const { return p[i]; }
};
template <class Body>
void with_view(const Lane& l, Body&& body) {
  if (l.stride == 0) {
    body(Repeated{*l.p});
  } else {
    body(Contiguous{l.p});
  }
}

// The maps take the operation as a value of its own type (a lambda), so
// that it is inlined into the loop rather than called through a pointer.
template <class F>
Scalar map1(NodeEval& e, const Scalar& a, std::size_t n, F f) {
  if (!a.is_varying()) return Scalar::uniform(f(a.first()), n);
  std::vector<float> sa;
  const Lane la = lane(a, n, sa);
  std::vector<float> out = e.buffer(n);
  float* o = out.data();
  with_view(la, [&](auto va) {
    for (std::size_t i = 0; i < n; ++i) o[i] = f(va[i]);
  });
  return Scalar::varying(std::move(out));
}

template <class F>
Scalar map2(NodeEval& e, const Scalar& a, const Scalar& b, std::size_t n, F f) {
  if (!a.is_varying() && !b.is_varying()) return Scalar::uniform(f(a.first(), b.first()), n);
  std::vector<float> sa, sb;
  const Lane la = lane(a, n, sa), lb = lane(b, n, sb);
  std::vector<float> out = e.buffer(n);
  float* o = out.data();
  with_view(la, [&](auto va) {
    with_view(lb, [&](auto vb) {
      for (std::size_t i = 0; i < n; ++i) o[i] = f(va[i], vb[i]);
    });
  });
  return Scalar::varying(std::move(out));
}

template <class F>
Scalar map3(NodeEval& e, const Scalar& a, const Scalar& b, const Scalar& c, std::size_t n, F f) {
  if (!a.is_varying() && !b.is_varying() && !c.is_varying())
    return Scalar::uniform(f(a.first(), b.first(), c.first()), n);
  std::vector<float> sa, sb, sc;
  const Lane la = lane(a, n, sa), lb = lane(b, n, sb), lc = lane(c, n, sc);
  std::vector<float> out = e.buffer(n);
  float* o = out.data();
  with_view(la, [&](auto va) {
    with_view(lb, [&](auto vb) {
      with_view(lc, [&](auto vc) {
        for (std::size_t i = 0; i < n; ++i) o[i] = f(va[i], vb[i], vc[i]);
      });
    });
  });
  return Scalar::varying(std::move(out));
}

// Arithmetic that keeps double precision: all inputs uniform and one of
// them precise gives a precise result computed in 64 bits.
template <class F32, class F64>
Scalar arith2(NodeEval& e, const Scalar& a, const Scalar& b, std::size_t n, F32 f, F64 d) {
  if (!a.is_varying() && !b.is_varying() && (is_precise(a) || is_precise(b)))
    return Scalar::uniform_precise(d(*a.as_double(), *b.as_double()), n);
  return map2(e, a, b, n, f);
}

}  // namespace quorvexia::engine::graph::point_map
