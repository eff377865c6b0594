// The floating-point render targets of the preview effects: one factory for
// the RGBA16F textures every effect pass renders into and samples, and the
// multisampled target the clip's lines are drawn into before the resolve.
// Each target carries a framebuffer object so a pass can render into it.
//
// Thread ownership: the thread whose GL context is current.
#pragma once

#include <string_view>

namespace quorvexia::app::ui::render {

struct HdrTarget {
  unsigned texture = 0;      // or the renderbuffer of a multisampled target
  unsigned framebuffer = 0;  // with the texture as its only colour attachment
  int width = 0;
  int height = 0;
  int samples = 1;
  bool renderbuffer = false;

  HdrTarget() = default;
  HdrTarget(HdrTarget&& other) noexcept;
  HdrTarget& operator=(HdrTarget&& other) noexcept;
  HdrTarget(const HdrTarget&) = delete;
  HdrTarget& operator=(const HdrTarget&) = delete;
  ~HdrTarget();
};

// A `width` × `height` RGBA16F texture, one level, linear filtering, clamped
// at the edges, cleared to transparent black. Each side is at least 1 and at
// most the context's largest texture side.
HdrTarget create_hdr_texture(unsigned width, unsigned height, std::string_view label);

// A multisampled RGBA16F renderbuffer (4 samples where the context allows
// them), each side at least 1 and at most the largest renderbuffer side.
HdrTarget create_msaa_target(unsigned width, unsigned height, std::string_view label);

// The side a target of `requested` pixels gets: at least 1, at most `limit`.
int clamp_target_side(unsigned requested, int limit);

// Whether the context offers debug labels and groups.
bool debug_labels();
// Names a GL object in debug output where the context offers labels.
void label_object(unsigned identifier, unsigned name, std::string_view label);

}  // namespace quorvexia::app::ui::render
