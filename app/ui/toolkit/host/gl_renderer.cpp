#include "app/ui/toolkit/host/gl_renderer.hpp"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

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
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (data) ImGui_ImplOpenGL3_RenderDrawData(data);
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
