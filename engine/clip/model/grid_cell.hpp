// A cell of the clip grid, light for the records that name one.
#pragma once

#include <cstdint>

namespace quorvexia::engine::clip {

struct GridCell {
  std::uint64_t column = 0;
  std::uint64_t row = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

}  // namespace quorvexia::engine::clip
