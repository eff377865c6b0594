// Rendering without a window system: an OpenGL 3.3 core context on Mesa's
// surfaceless EGL platform drawing into a framebuffer object. Serves
// screenshots and the GPU tests on machines without a display; with
// LP_NUM_THREADS=1 the software rasteriser gives the same bytes every run.
//
// Thread ownership: the thread that created it (its GL context is current there).
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ui/toolkit/core/image.hpp"
#include "app/ui/toolkit/paint/texture_cache.hpp"

struct ImDrawData;
struct ImGuiContext;

namespace quorvexia::app::ui::toolkit {

class CallbackResources;
class FontRegistry;
class GlRenderer;

class OffscreenRenderer {
 public:
  // An EGL context and a `width`×`height` framebuffer, with the renderer set
  // up for `imgui` (whose fonts are `fonts`).
  static std::expected<std::unique_ptr<OffscreenRenderer>, std::string> create(ImGuiContext* imgui,
                                                                               FontRegistry& fonts, int width,
                                                                               int height);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Before the frame is built: see GlRenderer::sync_fonts.
  void sync_fonts();
  // Draws the frame; the framebuffer takes the frame's size in pixels
  // (display size × framebuffer scale) when it differs.
  Image render(ImDrawData* data);
  std::expected<void, std::string> render_to_png(ImDrawData* data, const std::filesystem::path& path);
  // Textures in this GL context; a harness drawn here uploads through it
  // (ui.set_textures), so its draw lists name GL textures.
  TextureCache& textures() { return *textures_; }
  // The GPU paint callbacks' resources of this GL context.
  CallbackResources& callback_resources();
  // The GL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string gl_renderer_name() const;

 private:
  struct Egl;
  OffscreenRenderer() = default;
  std::unique_ptr<Egl> egl_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<TextureBackend> gl_textures_;
  std::unique_ptr<TextureCache> textures_;
  int width_ = 0;
  int height_ = 0;
};

// Writes an RGBA8 image as PNG.
std::expected<void, std::string> write_png(const Image& image, const std::filesystem::path& path);

}  // namespace quorvexia::app::ui::toolkit
