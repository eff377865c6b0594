// The bytes of the embedded ILDA test frame: one frame of 1191 points in
// format 0 and the closing header.
#pragma once

#include <array>
#include <cstdint>

namespace quorvexia::engine::test_pattern {

extern const std::array<std::uint8_t, 9592> kIldaTestPatternFile;

}  // namespace quorvexia::engine::test_pattern
