#include "app/ui/render/hdr_target.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/util/log.hpp"

namespace quorvexia::app::ui::render {

namespace {

const auto& target_logger() {
  static const auto& l = engine::log::get("quorvexia::render::hdr_target");
  return l;
}

// A preview larger than the GPU can hold is drawn at the largest size it
// can, instead of failing to allocate; said once.
int clamped_side(unsigned requested, GLenum limit_name) {
  GLint limit = 0;
  glGetIntegerv(limit_name, &limit);
  const int side = clamp_target_side(requested, limit);
  static std::atomic<bool> told{false};
  if (static_cast<long long>(side) < static_cast<long long>(requested) && !told.exchange(true))
    target_logger().debug("preview target of {} pixels clamped to the GPU's largest side {}", requested, side);
  return side;
}

void clear_bound() {
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  const GLfloat none[4] = {0, 0, 0, 0};
  glClearBufferfv(GL_COLOR, 0, none);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace

int clamp_target_side(unsigned requested, int limit) {
  const long long upper = std::max(1, limit);
  return static_cast<int>(std::clamp<long long>(requested, 1, upper));
}

bool debug_labels() { return epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug"); }

void label_object(unsigned identifier, unsigned name, std::string_view label) {
  if (debug_labels()) glObjectLabel(identifier, name, static_cast<GLsizei>(label.size()), label.data());
}

HdrTarget::HdrTarget(HdrTarget&& other) noexcept
    : texture(std::exchange(other.texture, 0)), framebuffer(std::exchange(other.framebuffer, 0)),
      width(other.width), height(other.height), samples(other.samples), renderbuffer(other.renderbuffer) {}

HdrTarget& HdrTarget::operator=(HdrTarget&& other) noexcept {
  if (this != &other) {
    this->~HdrTarget();
    texture = std::exchange(other.texture, 0);
    framebuffer = std::exchange(other.framebuffer, 0);
    width = other.width;
    height = other.height;
    samples = other.samples;
    renderbuffer = other.renderbuffer;
  }
  return *this;
}

HdrTarget::~HdrTarget() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (texture) {
    if (renderbuffer)
      glDeleteRenderbuffers(1, &texture);
    else
      glDeleteTextures(1, &texture);
  }
  framebuffer = 0;
  texture = 0;
}

HdrTarget create_hdr_texture(unsigned width, unsigned height, std::string_view label) {
  HdrTarget t;
  t.width = clamped_side(width, GL_MAX_TEXTURE_SIZE);
  t.height = clamped_side(height, GL_MAX_TEXTURE_SIZE);
  GLint previous_texture = 0, previous_framebuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_framebuffer);
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, t.width, t.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  label_object(GL_TEXTURE, t.texture, label);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  clear_bound();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
  return t;
}

HdrTarget create_msaa_target(unsigned width, unsigned height, std::string_view label) {
  HdrTarget t;
  t.renderbuffer = true;
  t.width = clamped_side(width, GL_MAX_RENDERBUFFER_SIZE);
  t.height = clamped_side(height, GL_MAX_RENDERBUFFER_SIZE);
  GLint max_samples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  t.samples = std::clamp(max_samples, 1, 4);
  GLint previous_framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_framebuffer);
  glGenRenderbuffers(1, &t.texture);
  glBindRenderbuffer(GL_RENDERBUFFER, t.texture);
  if (t.samples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_RGBA16F, t.width, t.height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA16F, t.width, t.height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  label_object(GL_RENDERBUFFER, t.texture, label);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.texture);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
  return t;
}

}  // namespace quorvexia::app::ui::render
