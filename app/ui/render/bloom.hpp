// The preview's bloom: a glow pass over what the afterglow drew and the
// overlay that composites the glow over the canvas. The canvas places both
// callbacks every frame its glow is on; they draw only once the bloom's
// programs and targets (BloomResources) are in the renderer's resource map,
// and until then record nothing.
//
// Thread ownership: the thread that renders the GUI.
#pragma once

#include <cstdint>

#include "app/ui/toolkit/paint/gpu_callback.hpp"

namespace quorvexia::app::ui::render {

class BloomCallback;

// The bloom's GPU programs and targets, kept in the callback resource map.
class BloomResources {
 public:
  virtual ~BloomResources() = default;
  // Renders the glow of the afterglow's clip and trail into the bloom's target.
  virtual void render(const BloomCallback& pass, const toolkit::PaintInfo& info,
                      toolkit::CallbackResources& resources) = 0;
  // Composites the glow over what the frame painted before it.
  virtual void composite(float glow, const toolkit::PaintInfo& info) = 0;
};

// The glow pass over the canvas square.
class BloomCallback final : public toolkit::GpuCallback {
 public:
  std::uint32_t width = 0;  // the square in physical pixels
  std::uint32_t height = 0;
  float glow = 0.0f;  // > 0
  float pixels_per_point = 1.0f;
  bool afterglow = false;  // whether the afterglow's trail feeds the glow

  void paint(const toolkit::PaintInfo& info, toolkit::CallbackResources& resources) override;
};

// Composites the glow over the canvas square.
class BloomOverlayCallback final : public toolkit::GpuCallback {
 public:
  float glow = 0.0f;

  void paint(const toolkit::PaintInfo& info, toolkit::CallbackResources& resources) override;
};

}  // namespace quorvexia::app::ui::render
