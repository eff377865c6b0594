// Drawing a frame's draw data with OpenGL 3.3 core into whatever
// framebuffer is bound, in the GL context current on the calling thread.
// Shared by the window and the offscreen host. Also the GPU's texture
// backend for the texture cache.
//
// Thread ownership: the thread whose GL context is current (the GUI thread).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "app/ui/toolkit/core/image.hpp"
#include "app/ui/toolkit/paint/gpu_callback.hpp"
#include "app/ui/toolkit/paint/texture_cache.hpp"

struct ImDrawData;
struct ImGuiContext;

namespace quorvexia::app::ui::toolkit {

class FontRegistry;

class GlTextures final : public TextureBackend {
 public:
  TextureId create(const Image& image) override;
  void update(TextureId id, const Image& image) override;
  void destroy(TextureId id) override;
};

class GlRenderer {
 public:
  // Sets up the renderer's backend for `imgui` in the current GL context.
  static std::expected<std::unique_ptr<GlRenderer>, std::string> create(ImGuiContext* imgui,
                                                                        FontRegistry& fonts);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Before a frame is built: uploads the glyph atlas again when the fonts
  // were baked since (the frame's draw data names the atlas texture).
  void sync_fonts();
  // Runs the frame's GPU callback prepares, then clears the bound
  // framebuffer of `width`×`height` pixels and draws (GPU callback paints
  // at their places).
  void render(ImDrawData* data, int width, int height);
  // The GPU callbacks' resources, kept for the life of this GL context.
  CallbackResources& callback_resources() { return resources_; }
  // The bound framebuffer's pixels, rows top to bottom.
  static Image read_pixels(int width, int height);

 private:
  GlRenderer(ImGuiContext* imgui, FontRegistry& fonts) : imgui_(imgui), fonts_(fonts) {}
  ImGuiContext* imgui_;
  FontRegistry& fonts_;
  std::uint64_t uploaded_generation_ = 0;
  bool device_ready_ = false;
  CallbackResources resources_;
};

}  // namespace quorvexia::app::ui::toolkit
