#pragma once

// Small helpers the fuzz targets share.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::fuzz {

inline std::string_view as_text(std::span<const std::uint8_t> input) {
  return {reinterpret_cast<const char*>(input.data()), input.size()};
}

inline std::string as_string(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace quorvexia::fuzz
