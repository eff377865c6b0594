#include "app/shell/window/embedded.hpp"

extern "C" {
extern const std::uint8_t qv_window_icon_begin[];
extern const std::uint8_t qv_window_icon_end[];
extern const std::uint8_t qv_heading_font_begin[];
extern const std::uint8_t qv_heading_font_end[];
}

namespace quorvexia::app::embedded {

std::span<const std::uint8_t> window_icon_png() { return {qv_window_icon_begin, qv_window_icon_end}; }
std::span<const std::uint8_t> heading_font() { return {qv_heading_font_begin, qv_heading_font_end}; }

}  // namespace quorvexia::app::embedded
