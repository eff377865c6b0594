#include "app/ui/toolkit/host/gl_renderer.hpp"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/ui/toolkit/text/fonts.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
// Makes `imgui` current for the scope and puts the previous one back.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* imgui) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(imgui);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }

 private:
  ImGuiContext* previous_;
};
// The GL state a GPU callback may change, saved on construction and put
// back on destruction, so the renderer's own drawing goes on as it was.
class SavedGlState {
 public:
  SavedGlState() {
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glGetIntegerv(GL_SCISSOR_BOX, scissor_box_);
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    blend_ = glIsEnabled(GL_BLEND);
    cull_ = glIsEnabled(GL_CULL_FACE);
    depth_ = glIsEnabled(GL_DEPTH_TEST);
    stencil_ = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend_src_rgb_);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend_dst_rgb_);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_src_alpha_);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_dst_alpha_);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &blend_equation_rgb_);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blend_equation_alpha_);
    glGetBooleanv(GL_COLOR_WRITEMASK, color_mask_);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array_);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer_);
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &uniform_buffer_);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture_);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_framebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer_);
    glActiveTexture(static_cast<GLenum>(active_texture_));
  }
  ~SavedGlState() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_framebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glScissor(scissor_box_[0], scissor_box_[1], scissor_box_[2], scissor_box_[3]);
    set(GL_SCISSOR_TEST, scissor_);
    set(GL_BLEND, blend_);
    set(GL_CULL_FACE, cull_);
    set(GL_DEPTH_TEST, depth_);
    set(GL_STENCIL_TEST, stencil_);
    glBlendFuncSeparate(static_cast<GLenum>(blend_src_rgb_), static_cast<GLenum>(blend_dst_rgb_),
                        static_cast<GLenum>(blend_src_alpha_), static_cast<GLenum>(blend_dst_alpha_));
    glBlendEquationSeparate(static_cast<GLenum>(blend_equation_rgb_), static_cast<GLenum>(blend_equation_alpha_));
    glColorMask(color_mask_[0], color_mask_[1], color_mask_[2], color_mask_[3]);
    glUseProgram(static_cast<GLuint>(program_));
    glBindVertexArray(static_cast<GLuint>(vertex_array_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array_buffer_));
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(uniform_buffer_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    glBindSampler(0, static_cast<GLuint>(sampler_));
    glActiveTexture(static_cast<GLenum>(active_texture_));
  }
  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;

 private:
  static void set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }
  GLint viewport_[4];
  GLint scissor_box_[4];
  GLboolean scissor_, blend_, cull_, depth_, stencil_;
  GLint blend_src_rgb_, blend_dst_rgb_, blend_src_alpha_, blend_dst_alpha_;
  GLint blend_equation_rgb_, blend_equation_alpha_;
  GLboolean color_mask_[4];
  GLint program_, vertex_array_, array_buffer_, uniform_buffer_;
  GLint active_texture_, texture_, sampler_;
  GLint draw_framebuffer_, read_framebuffer_;
};

// Paints of one draw data: rectangles in points become GL's pixel boxes.
class GlPainter final : public GpuPainter {
 public:
  GlPainter(const ImDrawData& data, int width, int height, CallbackResources& resources)
      : origin_(data.DisplayPos), scale_(data.FramebufferScale.x), width_(width), height_(height),
        resources_(resources) {}

  void paint(const GpuCallbackEntry& entry, Rect clip) override {
    PaintInfo info;
    info.rect = entry.rect;
    info.pixels_per_point = scale_;
    info.framebuffer_width = width_;
    info.framebuffer_height = height_;
    box(entry.rect, info.viewport_x, info.viewport_y, info.viewport_width, info.viewport_height);
    int sx = 0, sy = 0, sw = 0, sh = 0;
    box(entry.rect.intersect(clip), sx, sy, sw, sh);
    if (info.viewport_width <= 0 || info.viewport_height <= 0 || sw <= 0 || sh <= 0) return;
    SavedGlState saved;
    glViewport(info.viewport_x, info.viewport_y, info.viewport_width, info.viewport_height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(sx, sy, sw, sh);
    entry.callback->paint(info, resources_);
  }

 private:
  void box(Rect r, int& x, int& y, int& w, int& h) const {
    const long left = std::lround((r.min.x - origin_.x) * scale_);
    const long right = std::lround((r.max.x - origin_.x) * scale_);
    const long top = std::lround((r.min.y - origin_.y) * scale_);
    const long bottom = std::lround((r.max.y - origin_.y) * scale_);
    x = static_cast<int>(left);
    y = static_cast<int>(height_ - bottom);
    w = static_cast<int>(std::max(0L, right - left));
    h = static_cast<int>(std::max(0L, bottom - top));
  }
  ImVec2 origin_;
  float scale_;
  int width_;
  int height_;
  CallbackResources& resources_;
};

}  // namespace

TextureId GlTextures::create(const Image& image) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  return id;
}

void GlTextures::update(TextureId id, const Image& image) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                  image.rgba.data());
}

void GlTextures::destroy(TextureId id) {
  const GLuint name = static_cast<GLuint>(id);
  glDeleteTextures(1, &name);
}

std::expected<std::unique_ptr<GlRenderer>, std::string> GlRenderer::create(ImGuiContext* imgui,
                                                                           FontRegistry& fonts) {
  ContextScope scope(imgui);
  if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
    return std::unexpected("the OpenGL 3.3 renderer could not be set up");
  std::unique_ptr<GlRenderer> renderer(new GlRenderer(imgui, fonts));
  renderer->sync_fonts();
  return renderer;
}

GlRenderer::~GlRenderer() {
  // GL objects of the callbacks go while the context is still current.
  resources_.clear();
  ContextScope scope(imgui_);
  ImGui_ImplOpenGL3_Shutdown();
}

void GlRenderer::sync_fonts() {
  ContextScope scope(imgui_);
  if (!device_ready_) {
    // Shaders, buffers and the atlas texture, once.
    ImGui_ImplOpenGL3_NewFrame();
    device_ready_ = true;
    uploaded_generation_ = fonts_.generation();
    return;
  }
  if (uploaded_generation_ == fonts_.generation()) return;
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  uploaded_generation_ = fonts_.generation();
}

void GlRenderer::render(ImDrawData* data, int width, int height) {
  ContextScope scope(imgui_);
  ImGui_ImplOpenGL3_NewFrame();
  if (data) {
    // Offscreen passes first, into the callbacks' own framebuffers.
    SavedGlState saved;
    run_gpu_prepares(data, resources_);
  }
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (data) {
    GlPainter painter(*data, width, height, resources_);
    GpuPaintScope scope(painter);
    ImGui_ImplOpenGL3_RenderDrawData(data);
  }
}

Image GlRenderer::read_pixels(int width, int height) {
  Image image = Image::blank(width, height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL's rows run bottom to top.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> swap(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = image.rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = image.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return image;
}

}  // namespace quorvexia::app::ui::toolkit
