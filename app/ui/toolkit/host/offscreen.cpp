#include "app/ui/toolkit/host/offscreen.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "app/ui/toolkit/host/gl_renderer.hpp"

namespace quorvexia::app::ui::toolkit {

struct OffscreenRenderer::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0;
  GLuint colour = 0;

  ~Egl() {
    if (context != EGL_NO_CONTEXT) {
      if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
      if (colour) glDeleteRenderbuffers(1, &colour);
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display, context);
    }
    if (display != EGL_NO_DISPLAY) eglTerminate(display);
  }
};

namespace {
std::string egl_error(const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what,
                static_cast<unsigned>(eglGetError()));
  return text;
}
}  // namespace

std::expected<std::unique_ptr<OffscreenRenderer>, std::string> OffscreenRenderer::create(ImGuiContext* imgui,
                                                                                         FontRegistry& fonts,
                                                                                         int width,
                                                                                         int height) {
  std::unique_ptr<OffscreenRenderer> out(new OffscreenRenderer());
  out->egl_ = std::make_unique<Egl>();
  out->width_ = width;
  out->height_ = height;
  Egl& egl = *out->egl_;
  egl.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (egl.display == EGL_NO_DISPLAY) return std::unexpected(egl_error("eglGetPlatformDisplay (surfaceless)"));
  if (!eglInitialize(egl.display, nullptr, nullptr)) {
    egl.display = EGL_NO_DISPLAY;
    return std::unexpected(egl_error("eglInitialize"));
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return std::unexpected(egl_error("eglBindAPI(OpenGL)"));
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE,
                               EGL_TRUE,
                               EGL_NONE};
  egl.context = eglCreateContext(egl.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (egl.context == EGL_NO_CONTEXT) return std::unexpected(egl_error("eglCreateContext (OpenGL 3.3 core)"));
  if (!eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context))
    return std::unexpected(egl_error("eglMakeCurrent"));

  glGenRenderbuffers(1, &egl.colour);
  glBindRenderbuffer(GL_RENDERBUFFER, egl.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &egl.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, egl.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, egl.colour);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return std::unexpected("the offscreen framebuffer is incomplete");

  auto renderer = GlRenderer::create(imgui, fonts);
  if (!renderer) return std::unexpected(renderer.error());
  out->renderer_ = std::move(*renderer);
  out->gl_textures_ = std::make_unique<GlTextures>();
  out->textures_ = std::make_unique<TextureCache>(*out->gl_textures_);
  return out;
}

OffscreenRenderer::~OffscreenRenderer() {
  textures_.reset();
  renderer_.reset();
  egl_.reset();
}

void OffscreenRenderer::sync_fonts() { renderer_->sync_fonts(); }

CallbackResources& OffscreenRenderer::callback_resources() { return renderer_->callback_resources(); }

Image OffscreenRenderer::render(ImDrawData* data) {
  glBindFramebuffer(GL_FRAMEBUFFER, egl_->framebuffer);
  // The framebuffer follows the frame's size in pixels, so a frame is never
  // drawn cut or into a corner.
  if (data) {
    const int w = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
    const int h = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
    if (w > 0 && h > 0 && (w != width_ || h != height_)) {
      width_ = w;
      height_ = h;
      glBindRenderbuffer(GL_RENDERBUFFER, egl_->colour);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    }
  }
  renderer_->render(data, width_, height_);
  glFinish();
  return GlRenderer::read_pixels(width_, height_);
}

std::expected<void, std::string> OffscreenRenderer::render_to_png(ImDrawData* data,
                                                                  const std::filesystem::path& path) {
  return write_png(render(data), path);
}

std::string OffscreenRenderer::gl_renderer_name() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

std::expected<void, std::string> write_png(const Image& image, const std::filesystem::path& path) {
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
    return std::unexpected("cannot write " + path.string());
  return {};
}

}  // namespace quorvexia::app::ui::toolkit
