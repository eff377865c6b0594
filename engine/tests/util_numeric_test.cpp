#include "engine/util/numeric.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvexia::engine {
namespace util_numeric_test {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();
constexpr double nan_d = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_d = std::numeric_limits<double>::infinity();

// Expected values are written as int64 / uint64 so every width shares a table.
struct SignedCase {
  double input;
  std::int64_t i8, i16, i32, i64;
};

TEST(UtilNumeric, SaturatingCastToSignedTypes) {
  constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();
  const SignedCase cases[] = {
      {nan_d, 0, 0, 0, 0},
      {inf_d, 127, 32767, 2147483647, i64_max},
      {-inf_d, -128, -32768, -2147483648LL, i64_min},
      {0.0, 0, 0, 0, 0},
      {-0.0, 0, 0, 0, 0},
      {0.5, 0, 0, 0, 0},
      {-0.5, 0, 0, 0, 0},
      {2.5, 2, 2, 2, 2},
      {-2.75, -2, -2, -2, -2},
      {127.0, 127, 127, 127, 127},
      {127.75, 127, 127, 127, 127},
      {128.0, 127, 128, 128, 128},
      {-128.0, -128, -128, -128, -128},
      {-128.75, -128, -128, -128, -128},
      {-129.0, -128, -129, -129, -129},
      {40000.0, 127, 32767, 40000, 40000},
      {-40000.0, -128, -32768, -40000, -40000},
      {3.0e9, 127, 32767, 2147483647, 3000000000LL},
      {-3.0e9, -128, -32768, -2147483648LL, -3000000000LL},
      {std::ldexp(1.0, 64), 127, 32767, 2147483647, i64_max},
      {-std::ldexp(1.0, 64), -128, -32768, -2147483648LL, i64_min},
      {std::ldexp(1.0, 63), 127, 32767, 2147483647, i64_max},
      {-std::ldexp(1.0, 63), -128, -32768, -2147483648LL, i64_min},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input);
    EXPECT_EQ(saturating_cast<std::int8_t>(c.input), c.i8);
    EXPECT_EQ(saturating_cast<std::int16_t>(c.input), c.i16);
    EXPECT_EQ(saturating_cast<std::int32_t>(c.input), c.i32);
    EXPECT_EQ(saturating_cast<std::int64_t>(c.input), c.i64);
    // Every input in the table is exactly representable in float.
    const float f = static_cast<float>(c.input);
    ASSERT_TRUE(std::isnan(c.input) || static_cast<double>(f) == c.input);
    EXPECT_EQ(saturating_cast<std::int8_t>(f), c.i8);
    EXPECT_EQ(saturating_cast<std::int16_t>(f), c.i16);
    EXPECT_EQ(saturating_cast<std::int32_t>(f), c.i32);
    EXPECT_EQ(saturating_cast<std::int64_t>(f), c.i64);
  }
}

struct UnsignedCase {
  double input;
  std::uint64_t u8, u16, u32, u64;
};

TEST(UtilNumeric, SaturatingCastToUnsignedTypes) {
  constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
  const UnsignedCase cases[] = {
      {nan_d, 0, 0, 0, 0},
      {inf_d, 255, 65535, 4294967295u, u64_max},
      {-inf_d, 0, 0, 0, 0},
      {-1.0, 0, 0, 0, 0},
      {-0.5, 0, 0, 0, 0},
      {0.5, 0, 0, 0, 0},
      {1.0, 1, 1, 1, 1},
      {254.5, 254, 254, 254, 254},
      {255.5, 255, 255, 255, 255},
      {256.0, 255, 256, 256, 256},
      {65535.75, 255, 65535, 65535, 65535},
      {65536.0, 255, 65535, 65536, 65536},
      {4294967295.0, 255, 65535, 4294967295u, 4294967295u},
      {4294967296.0, 255, 65535, 4294967295u, 4294967296u},
      {std::ldexp(1.0, 63), 255, 65535, 4294967295u, 1ull << 63},
      {std::ldexp(1.0, 64), 255, 65535, 4294967295u, u64_max},
      {1.0e30, 255, 65535, 4294967295u, u64_max},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input);
    EXPECT_EQ(saturating_cast<std::uint8_t>(c.input), c.u8);
    EXPECT_EQ(saturating_cast<std::uint16_t>(c.input), c.u16);
    EXPECT_EQ(saturating_cast<std::uint32_t>(c.input), c.u32);
    EXPECT_EQ(saturating_cast<std::uint64_t>(c.input), c.u64);
  }
}

TEST(UtilNumeric, SaturatingCastFromFloatNearTopOfRange) {
  // Largest floats below 2^31 / 2^63 are in range and convert exactly;
  // 4294967295.0 is not a float and rounds up to 2^32 which saturates.
  const float below_2_31 = std::nextafter(std::ldexp(1.0f, 31), 0.0f);
  EXPECT_EQ(saturating_cast<std::int32_t>(below_2_31), 2147483520);
  EXPECT_EQ(saturating_cast<std::int32_t>(std::ldexp(1.0f, 31)), 2147483647);
  const float below_2_63 = std::nextafter(std::ldexp(1.0f, 63), 0.0f);
  EXPECT_EQ(saturating_cast<std::int64_t>(below_2_63), 9223371487098961920LL);
  EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.0f), 4294967295u);
  static_assert(saturating_cast<std::uint8_t>(300.0f) == 255);
  static_assert(saturating_cast<std::int8_t>(-1.5f) == -1);
}

TEST(UtilNumeric, RoundHalfAwayFromZero) {
  const struct {
    double input, expected;
  } cases[] = {
      {0.5, 1.0},     {-0.5, -1.0},   {1.5, 2.0},   {2.5, 3.0}, {-2.5, -3.0}, {0.49999997, 0.0},
      {254.5, 255.0}, {255.5, 256.0}, {-1.0, -1.0}, {2.4, 2.0}, {-2.6, -3.0}, {1.0e20, 1.0e20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input);
    EXPECT_EQ(round_half_away(c.input), c.expected);
    EXPECT_EQ(round_half_away(static_cast<float>(c.input)), static_cast<float>(c.expected));
  }
  EXPECT_TRUE(std::isnan(round_half_away(nan_f)));
  EXPECT_TRUE(std::isnan(round_half_away(nan_d)));
  EXPECT_EQ(round_half_away(inf_f), inf_f);
  EXPECT_EQ(round_half_away(-inf_d), -inf_d);
  EXPECT_TRUE(std::signbit(round_half_away(-0.25f)));
}

TEST(UtilNumeric, ColorChannelTable) {
  const struct {
    float input;
    int expected;
  } cases[] = {
      {nan_f, 0},      {-nan_f, 0},   {inf_f, 255},  {-inf_f, 0},      {-1.0f, 0},
      {-0.5f, 0},      {-0.0f, 0},    {0.0f, 0},     {0.49999997f, 0}, {0.5f, 1},
      {1.4999999f, 1}, {1.5f, 2},     {2.5f, 3},     {127.5f, 128},    {254.49998f, 254},
      {254.5f, 255},   {255.0f, 255}, {255.5f, 255}, {256.0f, 255},    {1.0e30f, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input);
    EXPECT_EQ(color_channel_u8(c.input), c.expected);
  }
}

// Truncation agrees with a clamp into 0..255 followed by a cast wherever
// that is defined; NaN, for which the cast is not, gives 0.
TEST(UtilNumeric, TruncatedChannelTable) {
  const struct {
    float input;
    int expected;
  } cases[] = {
      {nan_f, 0},   {-nan_f, 0},         {inf_f, 255},  {-inf_f, 0},    {-1.0f, 0},     {-0.0f, 0},
      {0.0f, 0},    {0.99999994f, 0},    {1.0f, 1},     {127.9f, 127},  {254.99998f, 254},
      {255.0f, 255}, {255.5f, 255},      {1.0e30f, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "input " << c.input);
    EXPECT_EQ(truncated_channel(c.input), c.expected);
  }
}

// The fast path must agree with round-then-clamp everywhere the addition of
// 0.5 could go wrong: every float within 64 steps of each half and each
// whole number from -2 to 257, plus a sweep in coarse steps.
TEST(UtilNumeric, ColorChannelAgreesWithRoundAndClamp) {
  auto reference = [](float v) -> int {
    if (std::isnan(v)) {
      return 0;
    }
    const float r = std::round(v);
    return r < 0.0f ? 0 : r > 255.0f ? 255 : static_cast<int>(r);
  };
  auto check_around = [&](float centre) {
    float v = centre;
    for (int i = 0; i < 64; ++i) {
      v = std::nextafter(v, -inf_f);
    }
    for (int i = 0; i < 129; ++i) {
      ASSERT_EQ(color_channel_u8(v), reference(v)) << "input " << v;
      v = std::nextafter(v, inf_f);
    }
  };
  for (int k = -4; k <= 514; ++k) {
    check_around(static_cast<float>(k) * 0.5f);
  }
  for (float v = -3.0f; v < 260.0f; v += 0.001f) {
    ASSERT_EQ(color_channel_u8(v), reference(v)) << "input " << v;
  }
}

// The inline 16-bit rounding must agree with the library's rounding and a
// saturating cast: every float within 64 steps of each half and whole number
// near the ends of the range and of a sweep through it, and the specials.
TEST(UtilNumeric, RoundedU16IsRoundThenSaturate) {
  const auto reference = [](float v) { return saturating_cast<std::uint16_t>(round_half_away(v)); };
  const auto check_around = [&](float centre) {
    float v = centre;
    for (int i = 0; i < 64; ++i) v = std::nextafter(v, -inf_f);
    for (int i = 0; i < 129; ++i) {
      ASSERT_EQ(rounded_u16(v), reference(v)) << "input " << v;
      v = std::nextafter(v, inf_f);
    }
  };
  for (int k = -4; k <= 8; ++k) check_around(static_cast<float>(k) * 0.5f);
  for (int k = 131060; k <= 131076; ++k) check_around(static_cast<float>(k) * 0.5f);
  for (float v = 0.25f; v < 65536.0f; v += 7.3f) check_around(v);
  for (const float v : {nan_f, -nan_f, inf_f, -inf_f, 1.0e30f, -1.0e30f, 0.0f, -0.0f}) {
    EXPECT_EQ(rounded_u16(v), reference(v)) << "input " << v;
  }
}

// The inline remainder must equal the library's bit for bit, signed zeros and
// NaN patterns included. (Checked once over all 2^32 patterns; the test walks
// a stride of them plus the values around every binade edge that matters.)
TEST(UtilNumeric, FmodUnitIsTheLibraryRemainder) {
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  const auto check = [&](float v) {
    ASSERT_EQ(bits(fmod_unit(v)), bits(std::fmod(v, 1.0f))) << std::hexfloat << v;
  };
  for (float v : {0.0f,
                  -0.0f,
                  1.0f,
                  -1.0f,
                  0.5f,
                  -0.5f,
                  2.5f,
                  -2.5f,
                  1e-30f,
                  -1e-30f,
                  0.99999994f,
                  -0.99999994f,
                  8388607.5f,
                  -8388607.5f,
                  8388608.0f,
                  -8388609.0f,
                  3e38f,
                  -3e38f,
                  inf_f,
                  -inf_f,
                  nan_f,
                  -nan_f,
                  std::numeric_limits<float>::denorm_min(),
                  std::bit_cast<float>(0x7fa00001u)}) {
    check(v);
  }
  for (float edge : {1.0f, 2.0f, 4194304.0f, 8388608.0f, 16777216.0f}) {
    float up = edge, down = -edge;
    for (int k = 0; k < 64; ++k) {
      check(up = std::nextafter(up, -inf_f));
      check(down = std::nextafter(down, inf_f));
    }
  }
  for (std::uint64_t b = 0; b < (1ULL << 32); b += 4093)
    check(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
}

TEST(UtilNumeric, SelectBitsKeepsEveryBit) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(select_bits(true, -0.0f, 1.0f)), 0x80000000u);
  EXPECT_EQ(select_bits(false, -0.0f, 1.0f), 1.0f);
  const float payload = std::bit_cast<float>(0x7fc12345u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(select_bits(true, payload, 0.0f)), 0x7fc12345u);
}

}  // namespace util_numeric_test
}  // namespace quorvexia::engine
