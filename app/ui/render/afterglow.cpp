#include "app/ui/render/afterglow.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "app/ui/render/gpu_health.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::app::ui::render {

namespace {

using engine::geometry::DotInstance;
using engine::geometry::StrokeVertex;

constexpr const char* kProgramLabels[] = {"afterglow_stroke_pipeline", "afterglow_dot_pipeline",
                                          "afterglow_fade_pipeline",   "afterglow_blur_pipeline",
                                          "afterglow_composite_pipeline", "afterglow_clip_composite_pipeline"};

template <class T>
std::span<const std::uint8_t> bytes_of(const std::vector<T>& v) {
  return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(T)};
}

unsigned placeholder(const char* label, std::size_t size) {
  const std::vector<std::uint8_t> zeros(size);
  return create_buffer_with_contents(label, GL_DYNAMIC_DRAW, zeros);
}

// Straight alpha for colour, the usual rule for alpha.
void blend_alpha() {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
void blend_premultiplied() {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Names the GL commands of one pass in debug output.
class PassLabel {
 public:
  explicit PassLabel(const char* name) : on_(debug_labels()) {
    if (on_) glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, name);
  }
  ~PassLabel() {
    if (on_) glPopDebugGroup();
  }
  PassLabel(const PassLabel&) = delete;
  PassLabel& operator=(const PassLabel&) = delete;

 private:
  bool on_;
};

void write_uniform(unsigned buffer, const void* record) {
  glBindBuffer(GL_UNIFORM_BUFFER, buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, 16, record);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

}  // namespace

std::expected<std::shared_ptr<AfterglowResources>, std::string> AfterglowResources::create() {
  std::shared_ptr<AfterglowResources> r(new AfterglowResources());
  for (std::size_t i = 0; i < r->programs_.size(); ++i) {
    auto program = compile_preview_program(static_cast<PreviewProgram>(i), kProgramLabels[i]);
    if (!program) return std::unexpected(program.error());
    r->programs_[i] = *program;
  }
  glGenSamplers(1, &r->sampler_);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(r->sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameterf(r->sampler_, GL_TEXTURE_MIN_LOD, 0.0f);
  glSamplerParameterf(r->sampler_, GL_TEXTURE_MAX_LOD, 32.0f);
  label_object(GL_SAMPLER, r->sampler_, "afterglow_sampler");

  r->stroke_vertices_ = placeholder("afterglow_stroke_vertices", 24576);
  r->stroke_indices_ = placeholder("afterglow_stroke_indices", 16384);
  r->dot_instances_ = placeholder("afterglow_dot_instances", 32768);
  r->fade_uniform_ = placeholder("afterglow_fade_uniform", 16);
  r->blur_h_uniform_ = placeholder("afterglow_blur_h_uniform", 16);
  r->blur_v_uniform_ = placeholder("afterglow_blur_v_uniform", 16);

  GLint previous_vertex_array = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_vertex_array);
  GLuint arrays[3];
  glGenVertexArrays(3, arrays);
  r->empty_vertex_array_ = arrays[0];
  r->stroke_vertex_array_ = arrays[1];
  r->dot_vertex_array_ = arrays[2];
  glBindVertexArray(static_cast<GLuint>(previous_vertex_array));
  r->resize(1, 1);
  return r;
}

AfterglowResources::~AfterglowResources() {
  for (unsigned program : programs_)
    if (program) glDeleteProgram(program);
  if (sampler_) glDeleteSamplers(1, &sampler_);
  const GLuint arrays[3] = {empty_vertex_array_, stroke_vertex_array_, dot_vertex_array_};
  glDeleteVertexArrays(3, arrays);
  const GLuint buffers[6] = {stroke_vertices_, stroke_indices_, dot_instances_,
                             fade_uniform_,    blur_h_uniform_, blur_v_uniform_};
  glDeleteBuffers(6, buffers);
}

void AfterglowResources::resize(unsigned width, unsigned height) {
  size_ = {width, height};
  clip_ = create_hdr_texture(width, height, "afterglow_clip_texture");
  msaa_ = create_msaa_target(width, height, "afterglow_msaa_texture");
  trail_ = create_hdr_texture(width, height, "afterglow_trail_texture");
  temp_ = create_hdr_texture(width, height, "afterglow_temp_texture");
}

void AfterglowResources::upload(const engine::geometry::PrebuiltGeometry& g) {
  GLint previous_vertex_array = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_vertex_array);
  if (!g.vertices->empty() && !g.indices->empty()) {
    glDeleteBuffers(1, &stroke_vertices_);
    glDeleteBuffers(1, &stroke_indices_);
    stroke_vertices_ = create_buffer_with_contents("afterglow_stroke_vertices", GL_STATIC_DRAW, bytes_of(*g.vertices));
    stroke_indices_ = create_buffer_with_contents("afterglow_stroke_indices", GL_STATIC_DRAW, bytes_of(*g.indices));
    glBindVertexArray(stroke_vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, stroke_vertices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(StrokeVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(StrokeVertex), reinterpret_cast<void*>(8));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stroke_indices_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  if (!g.dots->empty()) {
    glDeleteBuffers(1, &dot_instances_);
    dot_instances_ = create_buffer_with_contents("afterglow_dot_instances", GL_STATIC_DRAW, bytes_of(*g.dots));
    glBindVertexArray(dot_vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, dot_instances_);
    const GLint sizes[3] = {2, 4, 2};
    const std::size_t offsets[3] = {0, 8, 24};
    for (GLuint l = 0; l < 3; ++l) {
      glEnableVertexAttribArray(l);
      glVertexAttribPointer(l, sizes[l], GL_FLOAT, GL_FALSE, sizeof(DotInstance),
                            reinterpret_cast<void*>(offsets[l]));
      glVertexAttribDivisor(l, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  glBindVertexArray(static_cast<GLuint>(previous_vertex_array));
  uploaded_ = g;
  ++counters_.uploads;
}

void AfterglowResources::begin_pass(const HdrTarget& target, bool clear) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  if (clear) {
    const GLfloat none[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, none);
  }
  ++counters_.passes;
}

void AfterglowResources::fullscreen(PreviewProgram program, const HdrTarget& source) const {
  glUseProgram(programs_[static_cast<std::size_t>(program)]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source.texture);
  glBindSampler(0, sampler_);
  glBindVertexArray(empty_vertex_array_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void AfterglowResources::write_fade(float fade) {
  if (last_fade_ == fade) return;
  const FadeUniforms record{fade, {0, 0, 0}};
  write_uniform(fade_uniform_, &record);
  last_fade_ = fade;
}

void AfterglowResources::write_blur(float scale) {
  if (last_blur_scale_ == scale) return;
  const BlurUniforms horizontal{{1, 0}, scale, 0};
  const BlurUniforms vertical{{0, 1}, scale, 0};
  write_uniform(blur_h_uniform_, &horizontal);
  write_uniform(blur_v_uniform_, &vertical);
  last_blur_scale_ = scale;
}

void AfterglowCallback::prepare(toolkit::CallbackResources& resources) {
  AfterglowResources* r = resources.get<AfterglowResources>();
  if (!r) return;
  if (visible) {
    const unsigned w = std::max(width, 1u);
    const unsigned h = std::max(height, 1u);
    // New targets start transparent: a resize clears the trail.
    if (r->size_ != std::pair{w, h}) r->resize(w, h);
  }
  // New geometry is told by the arrays' identity, never their content.
  if (geometry.vertices != r->uploaded_.vertices || geometry.indices != r->uploaded_.indices ||
      geometry.dots != r->uploaded_.dots)
    r->upload(geometry);
  if (!visible) return;

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (trail) {
    {
      // The clip still holds last frame's lines: the trail runs one frame
      // behind the clip.
      PassLabel label("afterglow_add_prev_clip_to_trail");
      r->begin_pass(r->trail_, false);
      blend_alpha();
      r->fullscreen(PreviewProgram::Composite, r->clip_);
    }
    r->write_fade(fade);
    if (fade < 1.0f) {  // 1 or more, or not a number: the trail keeps its light
      glBindFramebuffer(GL_READ_FRAMEBUFFER, r->trail_.framebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r->temp_.framebuffer);
      glBlitFramebuffer(0, 0, r->trail_.width, r->trail_.height, 0, 0, r->temp_.width, r->temp_.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
      PassLabel label("afterglow_fade_pass");
      r->begin_pass(r->trail_, true);
      glDisable(GL_BLEND);
      glBindBufferBase(GL_UNIFORM_BUFFER, kFadeBlockBinding, r->fade_uniform_);
      r->fullscreen(PreviewProgram::Fade, r->temp_);
    }
    if (blur > 0.0f) {
      r->write_blur(blur * pixels_per_point);
      glDisable(GL_BLEND);
      {
        PassLabel label("afterglow_blur_h");
        r->begin_pass(r->temp_, true);
        glBindBufferBase(GL_UNIFORM_BUFFER, kBlurBlockBinding, r->blur_h_uniform_);
        r->fullscreen(PreviewProgram::Blur, r->trail_);
      }
      PassLabel label("afterglow_blur_v");
      r->begin_pass(r->trail_, true);
      glBindBufferBase(GL_UNIFORM_BUFFER, kBlurBlockBinding, r->blur_v_uniform_);
      r->fullscreen(PreviewProgram::Blur, r->temp_);
    }
  }

  {
    PassLabel label("afterglow_clip_pass");
    r->begin_pass(r->msaa_, true);
    blend_alpha();
    if (!geometry.vertices->empty() && !geometry.indices->empty()) {
      glUseProgram(r->programs_[static_cast<std::size_t>(PreviewProgram::Stroke)]);
      glBindVertexArray(r->stroke_vertex_array_);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(geometry.indices->size()), GL_UNSIGNED_INT, nullptr);
    }
    if (!geometry.dots->empty()) {
      glUseProgram(r->programs_[static_cast<std::size_t>(PreviewProgram::Dot)]);
      glBindVertexArray(r->dot_vertex_array_);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(geometry.dots->size()));
    }
    // Resolve the samples into the clip target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r->msaa_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r->clip_.framebuffer);
    glBlitFramebuffer(0, 0, r->msaa_.width, r->msaa_.height, 0, 0, r->clip_.width, r->clip_.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  if (!trail) {
    PassLabel label("afterglow_clear_trail_pass");
    r->begin_pass(r->trail_, true);
  }
  glBindVertexArray(0);
}

void AfterglowCallback::paint(const toolkit::PaintInfo&, toolkit::CallbackResources& resources) {
  AfterglowResources* r = resources.get<AfterglowResources>();
  if (!visible || !r) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  if (trail) {
    blend_premultiplied();
    r->fullscreen(PreviewProgram::Composite, r->trail_);
  }
  blend_alpha();
  r->fullscreen(PreviewProgram::CompositeLight, r->clip_);
}

bool ensure_afterglow_resources(toolkit::CallbackResources& resources) {
  if (resources.contains<AfterglowResources>()) return true;
  static bool failed = false;
  if (failed) return false;
  auto created = AfterglowResources::create();
  if (!created) {
    failed = true;
    engine::log::get("quorvexia::render::afterglow").error("the afterglow effect is off: {}", created.error());
    return false;
  }
  resources.insert(std::move(*created));
  return true;
}

}  // namespace quorvexia::app::ui::render
