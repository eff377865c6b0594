#include "engine/graph/scalar/scalar.hpp"

#include <cmath>
#include <utility>

namespace quorvexia::engine::graph {

namespace {

constexpr std::size_t kMaxFreeBlocks = 256;

// Whether this thread's free list is gone: values dropped while the thread
// (or the process) ends, after the list itself, bypass it.
thread_local bool free_list_gone = false;

// Headers kept for reuse by this thread; freed when the thread ends.
template <class Block>
struct FreeBlocks {
  std::vector<Block*> blocks;
  FreeBlocks() { blocks.reserve(kMaxFreeBlocks); }
  ~FreeBlocks() {
    for (Block* b : blocks) delete b;
    blocks.clear();
    free_list_gone = true;
  }
};

template <class Block>
FreeBlocks<Block>& free_list() {
  thread_local FreeBlocks<Block> blocks;
  return blocks;
}

// Per-point lists whose last holder let go on this thread, kept for the next
// buffer an evaluator asks for; freed when the thread ends.
constexpr std::size_t kMaxDroppedLists = 64;
thread_local bool dropped_lists_gone = false;

struct DroppedLists {
  std::vector<std::vector<float>> lists;
  DroppedLists() { lists.reserve(kMaxDroppedLists); }
  ~DroppedLists() { dropped_lists_gone = true; }
};

DroppedLists& dropped_lists() {
  thread_local DroppedLists lists;
  return lists;
}

void keep_dropped(std::vector<float>&& values) {
  if (dropped_lists_gone || values.capacity() == 0) return;
  auto& lists = dropped_lists().lists;
  if (lists.size() < kMaxDroppedLists) lists.push_back(std::move(values));
}

}  // namespace

std::optional<std::vector<float>> take_dropped_values(std::size_t n) {
  if (dropped_lists_gone) return std::nullopt;
  auto& lists = dropped_lists().lists;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    if (lists[i].capacity() < n) continue;
    std::vector<float> out = std::move(lists[i]);
    if (i + 1 != lists.size()) lists[i] = std::move(lists.back());
    lists.pop_back();
    return out;
  }
  return std::nullopt;
}

RcVec::Block* RcVec::make_block(std::vector<float> values) {
  if (free_list_gone) return new Block{std::move(values), 1};
  auto& free = free_list<Block>().blocks;
  if (free.empty()) return new Block{std::move(values), 1};
  Block* b = free.back();
  free.pop_back();
  b->values = std::move(values);
  b->count = 1;
  return b;
}

void RcVec::drop_block(Block* block) noexcept {
  if (free_list_gone) {
    delete block;
    return;
  }
  auto& free = free_list<Block>().blocks;
  keep_dropped(std::move(block->values));
  block->values = std::vector<float>();
  if (free.size() < kMaxFreeBlocks)
    free.push_back(block);
  else
    delete block;
}

RcVec::RcVec(std::vector<float> values) : block_(make_block(std::move(values))) {}

RcVec::RcVec(const RcVec& other) noexcept : block_(other.block_) {
  if (block_) ++block_->count;
}

RcVec& RcVec::operator=(const RcVec& other) noexcept {
  Block* incoming = other.block_;
  if (incoming) ++incoming->count;
  release();
  block_ = incoming;
  return *this;
}

RcVec& RcVec::operator=(RcVec&& other) noexcept {
  if (this != &other) {
    release();
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

void RcVec::release() noexcept {
  if (block_ && --block_->count == 0) drop_block(block_);
  block_ = nullptr;
}

const std::vector<float>& RcVec::vector() const {
  static const std::vector<float> kEmpty;
  return block_ ? block_->values : kEmpty;
}

std::optional<std::vector<float>> RcVec::take_if_unique() {
  if (block_ && block_->count == 1) {
    std::vector<float> v = std::move(block_->values);
    drop_block(block_);
    block_ = nullptr;
    return v;
  }
  release();
  return std::nullopt;
}

std::size_t Scalar::count() const {
  switch (value.index()) {
    case 0:
      return std::get<Uniform>(value).count;
    case 1:
      return std::get<UniformPrecise>(value).count;
    default:
      return std::get<Varying>(value).values.size();
  }
}

float Scalar::at(std::size_t i) const {
  switch (value.index()) {
    case 0:
      return std::get<Uniform>(value).value;
    case 1:
      return std::get<UniformPrecise>(value).value;
    default: {
      const RcVec& v = std::get<Varying>(value).values;
      if (v.empty()) return 0.0f;
      return v[i < v.size() ? i : v.size() - 1];
    }
  }
}

namespace {

RcVec filled(float v, std::size_t count) {
  if (v == 0.0f && !std::signbit(v)) return RcVec(std::vector<float>(count));
  return RcVec(std::vector<float>(count, v));
}

RcVec scaled(std::span<const float> in, float k) {
  std::vector<float> out(in.size());
  const float* src = in.data();
  float* dst = out.data();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i] * k;
  return RcVec(std::move(out));
}

}  // namespace

RcVec Scalar::to_rc_vec() const {
  switch (value.index()) {
    case 0: {
      const auto& u = std::get<Uniform>(value);
      return filled(u.value, u.count);
    }
    case 1: {
      const auto& u = std::get<UniformPrecise>(value);
      return filled(u.value, u.count);
    }
    default:
      return std::get<Varying>(value).values;
  }
}

std::optional<double> Scalar::as_double() const {
  switch (value.index()) {
    case 0:
      return static_cast<double>(std::get<Uniform>(value).value);
    case 1:
      return std::get<UniformPrecise>(value).precise;
    default:
      return std::nullopt;
  }
}

Scalar operator*(const Scalar& s, float k) {
  if (k == 1.0f) return s;
  switch (s.value.index()) {
    case 0: {
      const auto& u = std::get<Scalar::Uniform>(s.value);
      return Scalar{Scalar::Uniform{u.value * k, u.count}};
    }
    case 1: {
      const auto& u = std::get<Scalar::UniformPrecise>(s.value);
      return Scalar{Scalar::UniformPrecise{u.value * k, u.precise * static_cast<double>(k), u.count}};
    }
    default:
      return Scalar::varying(scaled(std::get<Scalar::Varying>(s.value).values.span(), k));
  }
}

Scalar operator*(Scalar&& s, float k) {
  if (k == 1.0f) return std::move(s);
  if (auto* v = std::get_if<Scalar::Varying>(&s.value)) {
    Scalar out = Scalar::varying(scaled(v->values.span(), k));
    v->values = RcVec();  // release the operand's share
    return out;
  }
  return static_cast<const Scalar&>(s) * k;
}

void double_view(std::span<const Scalar> in, std::span<std::optional<double>> out) {
  const std::size_t n = in.size() < out.size() ? in.size() : out.size();
  for (std::size_t i = 0; i < n; ++i) out[i] = in[i].as_double();
}

}  // namespace quorvexia::engine::graph
