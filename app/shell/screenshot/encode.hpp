// Turning a window capture into the PNG the web API answers with: an
// optional rescale with a Lanczos filter of radius 3, then PNG encoding in
// memory. Runs on the capture's own short-lived thread, never on the GUI
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/ui/toolkit/core/image.hpp"

namespace quorvexia::app::screenshot {

// The size a capture of `width`×`height` is delivered at: the native size
// unless `scale` is given and differs from 1 by more than the float epsilon;
// each side at least 1.
std::pair<int, int> target_size(int width, int height, std::optional<float> scale);

// Resamples an RGBA8 image with the Lanczos-3 filter.
ui::toolkit::Image resize_lanczos3(const ui::toolkit::Image& image, int width, int height);

// The PNG file's bytes; empty when encoding failed.
std::vector<std::uint8_t> encode_png(const ui::toolkit::Image& image);

}  // namespace quorvexia::app::screenshot
