#pragma once

// The program's name and version as it reports them.

#include <string_view>

namespace quorvexia::app {

inline constexpr std::string_view kProductName = "Quorvexia";
inline constexpr std::string_view kProgramVersion = "2.7.0";

}  // namespace quorvexia::app
