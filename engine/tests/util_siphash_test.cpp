#include "engine/util/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

namespace quorvexia::engine {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Reference values from an independent SipHash-1-3 with the all-zero key.
TEST(UtilSipHash, MatchesReferenceValuesWithZeroKey) {
  std::vector<std::uint8_t> fifteen(15);
  std::iota(fifteen.begin(), fifteen.end(), std::uint8_t{0});
  EXPECT_EQ(siphash13(bytes_of("abc")), 13851880170939887858ULL);
  EXPECT_EQ(siphash13(fifteen), 17514137373579004394ULL);  // one whole block and a 7-byte tail
  EXPECT_EQ(siphash13_i64(2), 11876854719037224982ULL);

  // Six 32-bit integers as four little-endian bytes each (24 bytes: whole blocks only).
  const std::int32_t ints[] = {1001, -5, 0, 100, -200, 3};
  std::vector<std::uint8_t> packed;
  for (std::int32_t v : ints)
    for (int i = 0; i < 4; ++i)
      packed.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  EXPECT_EQ(siphash13(packed), 3048621396899522193ULL);
}

TEST(UtilSipHash, KeyAndLengthChangeTheHash) {
  const auto abc = bytes_of("abc");
  EXPECT_NE(siphash13(abc), siphash13(abc, SipKey{1, 0}));
  EXPECT_NE(siphash13(bytes_of("")), siphash13(std::vector<std::uint8_t>{0}));
  EXPECT_EQ(siphash13_i64(-1), siphash13(std::vector<std::uint8_t>(8, 0xff)));
}

}  // namespace
}  // namespace quorvexia::engine
