// The value that travels between scalar ports of a node graph: one value
// standing for a number of points, or one value per point in a shared vector.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/util/assert.hpp"

namespace quorvexia::engine::graph {

// A shared, immutable-while-shared vector of floats with a plain
// (non-atomic) reference count. Scalars never leave the evaluator's thread,
// so the count needs no atomics. A default-constructed RcVec holds an empty
// vector without allocating.
// A per-point list (contents left over) with room for `n` values, from the
// lists whose last holder let go on this thread; none when no such list.
std::optional<std::vector<float>> take_dropped_values(std::size_t n);

class RcVec {
 public:
  RcVec() = default;
  explicit RcVec(std::vector<float> values);
  RcVec(const RcVec& other) noexcept;
  RcVec(RcVec&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  RcVec& operator=(const RcVec& other) noexcept;
  RcVec& operator=(RcVec&& other) noexcept;
  ~RcVec() { release(); }

  std::size_t size() const { return block_ ? block_->values.size() : 0; }
  bool empty() const { return size() == 0; }
  const float* data() const { return block_ ? block_->values.data() : nullptr; }
  std::span<const float> span() const { return {data(), size()}; }
  float operator[](std::size_t i) const {
    QUORVEXIA_ASSERT(i < size(), "per-point index inside the vector");
    return block_->values[i];
  }
  const float* begin() const { return data(); }
  const float* end() const { return data() + size(); }
  const std::vector<float>& vector() const;

  // Holders of this allocation (0 for an empty default value).
  std::size_t use_count() const { return block_ ? block_->count : 0; }
  bool same_allocation(const RcVec& other) const { return block_ != nullptr && block_ == other.block_; }

  // Hands the vector back when this is its only holder (for the buffer
  // pool); otherwise releases this share and returns nothing. Either way
  // this RcVec is empty afterwards.
  std::optional<std::vector<float>> take_if_unique();

 private:
  struct Block {
    std::vector<float> values;
    std::size_t count;
  };
  void release() noexcept;
  // Share headers come from and go back to a small per-thread free list, so
  // a steady-state tick that makes and drops per-point values allocates no
  // headers.
  static Block* make_block(std::vector<float> values);
  static void drop_block(Block* block) noexcept;
  Block* block_ = nullptr;
};

// A scalar port value for `count` points.
struct Scalar {
  // One value for all points: constants, defaults, per-frame sources.
  struct Uniform {
    float value = 0.0f;
    std::size_t count = 1;
  };
  // A uniform value with a double-precision copy; `value` is `precise`
  // rounded to single precision when made. Time-like values use this form.
  struct UniformPrecise {
    float value = 0.0f;
    double precise = 0.0;
    std::size_t count = 1;
  };
  // One value per point; the count is the vector's length.
  struct Varying {
    RcVec values;
  };

  std::variant<Uniform, UniformPrecise, Varying> value{Uniform{}};

  static Scalar uniform(float v, std::size_t count) { return Scalar{Uniform{v, count}}; }
  static Scalar uniform_precise(double precise, std::size_t count) {
    return Scalar{UniformPrecise{static_cast<float>(precise), precise, count}};
  }
  static Scalar varying(std::vector<float> values) { return Scalar{Varying{RcVec(std::move(values))}}; }
  static Scalar varying(RcVec values) { return Scalar{Varying{std::move(values)}}; }

  bool is_varying() const { return std::holds_alternative<Varying>(value); }
  std::size_t count() const;

  // The value at point i: the uniform value, or element i of the vector
  // (the last element past the end; 0 for an empty vector).
  float at(std::size_t i) const;
  // The once-per-frame reading: the value, or the first element.
  float first() const { return at(0); }

  // The vector of per-point values: the own vector for Varying (shared, not
  // copied), else `count` copies of the value in a new allocation.
  RcVec to_rc_vec() const;

  // Double view: none for Varying, `precise` for UniformPrecise, the value
  // widened for Uniform.
  std::optional<double> as_double() const;
};

// Scales every value by k; multiplying by exactly 1 returns the operand
// unchanged (sharing its vector). A Varying result is a new vector.
Scalar operator*(const Scalar& s, float k);
Scalar operator*(Scalar&& s, float k);

// Double view of several scalars at once; `out` must be at least as long as
// `in`.
void double_view(std::span<const Scalar> in, std::span<std::optional<double>> out);

}  // namespace quorvexia::engine::graph
