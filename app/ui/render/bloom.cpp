#include "app/ui/render/bloom.hpp"

namespace quorvexia::app::ui::render {

void BloomCallback::paint(const toolkit::PaintInfo& info, toolkit::CallbackResources& resources) {
  if (auto* bloom = resources.get<BloomResources>()) bloom->render(*this, info, resources);
}

void BloomOverlayCallback::paint(const toolkit::PaintInfo& info, toolkit::CallbackResources& resources) {
  if (auto* bloom = resources.get<BloomResources>()) bloom->composite(glow, info);
}

}  // namespace quorvexia::app::ui::render
