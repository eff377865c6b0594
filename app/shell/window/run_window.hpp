// The windowed program: the window options, the GL set-up and its log
// lines, the graphics-launch marker, the application object on the window
// and the loop until the window closes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/ui/toolkit/core/image.hpp"
#include "app/window_launch.hpp"

namespace quorvexia::app::shell {

// The window icon decoded from the built-in PNG; none when it does not decode.
std::optional<ui::toolkit::Image> decode_icon();

// The marker's text: "launched_at=<secs>\nbackends=GL\n".
std::string graphics_marker_text(std::int64_t unix_seconds);

// "Cpu" for the software rasterisers (llvmpipe, softpipe), else "Other".
std::string_view device_type_of(std::string_view gl_renderer);

int run_window(WindowLaunch launch);

}  // namespace quorvexia::app::shell
