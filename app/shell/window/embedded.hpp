// Files built into the program: the window icon (our own PNG) and the
// heading face (Instrument Sans SemiBold, OFL-1.1, from the pinned npm
// package).
#pragma once

#include <cstdint>
#include <span>

namespace quorvexia::app::embedded {

std::span<const std::uint8_t> window_icon_png();
std::span<const std::uint8_t> heading_font();

}  // namespace quorvexia::app::embedded
