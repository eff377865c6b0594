#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/graph/scalar/scalar.hpp"
#include "testing/alloc_counter.hpp"

namespace qg = quorvexia::engine::graph;
using qg::RcVec;
using qg::Scalar;

namespace graph_scalar_test {

TEST(GraphScalar, RcVecSharesAndCountsHolders) {
  RcVec a(std::vector<float>{1.0f, 2.0f});
  EXPECT_EQ(a.use_count(), 1u);
  {
    RcVec b = a;
    EXPECT_TRUE(b.same_allocation(a));
    EXPECT_EQ(a.use_count(), 2u);
    RcVec c = std::move(b);
    EXPECT_EQ(a.use_count(), 2u);
    EXPECT_TRUE(b.empty());
    // A shared vector is not handed back; the share is dropped.
    EXPECT_FALSE(c.take_if_unique().has_value());
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(a.use_count(), 1u);
  }
  RcVec d;
  d = a;
  d = d;  // self-assignment keeps the share
  EXPECT_EQ(a.use_count(), 2u);
  d = RcVec();
  const auto taken = a.take_if_unique();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(*taken, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(RcVec().use_count(), 0u);
}

TEST(GraphScalar, MultiplyVarying) {
  const Scalar s = Scalar::varying(std::vector<float>{1.0f, -2.0f, 0.25f});
  const RcVec& own = std::get<Scalar::Varying>(s.value).values;

  const Scalar same = s * 1.0f;
  ASSERT_TRUE(same.is_varying());
  EXPECT_TRUE(std::get<Scalar::Varying>(same.value).values.same_allocation(own));

  const Scalar doubled = s * 2.0f;
  ASSERT_TRUE(doubled.is_varying());
  const RcVec& dv = std::get<Scalar::Varying>(doubled.value).values;
  EXPECT_FALSE(dv.same_allocation(own));
  EXPECT_EQ(dv.vector(), (std::vector<float>{2.0f, -4.0f, 0.5f}));
  EXPECT_EQ(own.vector(), (std::vector<float>{1.0f, -2.0f, 0.25f}));

  // Moving the operand in releases its share.
  Scalar moved = s;
  EXPECT_EQ(own.use_count(), 3u);  // s, same, moved
  const Scalar tripled = std::move(moved) * 3.0f;
  EXPECT_EQ(own.use_count(), 2u);
  EXPECT_EQ(tripled.count(), 3u);
  EXPECT_FLOAT_EQ(tripled.at(1), -6.0f);
}

TEST(GraphScalar, MultiplyUniformFormsKeepFormAndCount) {
  const Scalar u = Scalar::uniform(0.1f, 7) * 3.0f;
  ASSERT_TRUE(std::holds_alternative<Scalar::Uniform>(u.value));
  EXPECT_EQ(std::get<Scalar::Uniform>(u.value).value, 0.1f * 3.0f);
  EXPECT_EQ(u.count(), 7u);

  // The float and the double are scaled each on their own.
  const double precise = 1234567.891234;
  const Scalar p = Scalar::uniform_precise(precise, 5);
  EXPECT_EQ(std::get<Scalar::UniformPrecise>(p.value).value, static_cast<float>(precise));
  const Scalar q = p * 0.3f;
  ASSERT_TRUE(std::holds_alternative<Scalar::UniformPrecise>(q.value));
  const auto& qp = std::get<Scalar::UniformPrecise>(q.value);
  EXPECT_EQ(qp.count, 5u);
  EXPECT_EQ(qp.value, static_cast<float>(precise) * 0.3f);
  EXPECT_EQ(qp.precise, precise * static_cast<double>(0.3f));
  EXPECT_NE(static_cast<double>(qp.value), qp.precise);
}

TEST(GraphScalar, ToRcVec) {
  EXPECT_EQ(Scalar::uniform(0.5f, 3).to_rc_vec().vector(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(Scalar::uniform(0.5f, 0).to_rc_vec().empty());
  EXPECT_EQ(Scalar::uniform(0.0f, 4).to_rc_vec().vector(), std::vector<float>(4, 0.0f));
  const RcVec neg_zero = Scalar::uniform(-0.0f, 2).to_rc_vec();
  ASSERT_EQ(neg_zero.size(), 2u);
  EXPECT_TRUE(std::signbit(neg_zero[0]) && std::signbit(neg_zero[1]));
  EXPECT_EQ(Scalar::uniform_precise(2.0, 2).to_rc_vec().vector(), (std::vector<float>{2.0f, 2.0f}));

  const Scalar v = Scalar::varying(std::vector<float>{4.0f, 5.0f});
  const RcVec shared = v.to_rc_vec();
  EXPECT_TRUE(shared.same_allocation(std::get<Scalar::Varying>(v.value).values));
  EXPECT_EQ(shared.use_count(), 2u);
}

TEST(GraphScalar, PerPointReadingAndCount) {
  const Scalar v = Scalar::varying(std::vector<float>{1.0f, 2.0f, 3.0f});
  EXPECT_EQ(v.count(), 3u);
  EXPECT_EQ(v.first(), 1.0f);
  EXPECT_EQ(v.at(2), 3.0f);
  EXPECT_EQ(v.at(10), 3.0f);
  EXPECT_EQ(Scalar::varying(std::vector<float>{}).at(0), 0.0f);
  EXPECT_EQ(Scalar::uniform(9.0f, 2).at(100), 9.0f);
  EXPECT_EQ(Scalar{}.count(), 1u);
}

TEST(GraphScalar, DoubleView) {
  const std::array<Scalar, 3> in = {Scalar::uniform(0.1f, 1), Scalar::uniform_precise(0.1, 1),
                                    Scalar::varying(std::vector<float>{0.1f})};
  std::array<std::optional<double>, 3> out;
  qg::double_view(in, out);
  ASSERT_TRUE(out[0].has_value());
  EXPECT_EQ(*out[0], static_cast<double>(0.1f));
  EXPECT_NE(*out[0], 0.1);
  ASSERT_TRUE(out[1].has_value());
  EXPECT_EQ(*out[1], 0.1);
  EXPECT_FALSE(out[2].has_value());
}

TEST(GraphScalar, MakingAndDroppingPerPointValuesAllocatesNothingInSteadyState) {
  std::vector<float> buf(64, 1.0f);
  {
    RcVec warm(std::vector<float>(1, 0.0f));  // sets this thread's header list up
  }
  const std::size_t before = quorvexia::heap::allocation_count();
  for (int i = 0; i < 100; ++i) {
    RcVec v(std::move(buf));
    Scalar s = Scalar::varying(v);
    s = Scalar::uniform(0.0f, 1);
    auto back = v.take_if_unique();
    ASSERT_TRUE(back);
    buf = std::move(*back);
  }
  EXPECT_EQ(quorvexia::heap::allocation_count() - before, 0u);
  EXPECT_EQ(buf.size(), 64u);
}

}  // namespace graph_scalar_test
