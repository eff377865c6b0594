#include "app/ui/render/preview_shaders.hpp"

#include <epoxy/gl.h>

#include <vector>

#include "app/ui/render/hdr_target.hpp"

namespace quorvexia::app::ui::render {

namespace {

constexpr std::string_view kFullscreenVertex = R"(#version 330 core
out vec2 uv;
void main() {
  int i = gl_VertexID;
  float x = float((i & 1) << 2) - 1.0;
  float y = float((i & 2) << 1) - 1.0;
  gl_Position = vec4(x, y, 0.0, 1.0);
  uv = vec2((x + 1.0) * 0.5, (y + 1.0) * 0.5);
}
)";

constexpr std::string_view kStrokeVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
out vec4 v_color;
void main() {
  gl_Position = vec4(2.0 * position.x - 1.0, -(2.0 * position.y - 1.0), 0.0, 1.0);
  v_color = color;
}
)";

constexpr std::string_view kStrokeFragment = R"(#version 330 core
in vec4 v_color;
out vec4 frag;
void main() { frag = v_color; }
)";

constexpr std::string_view kDotVertex = R"(#version 330 core
layout(location = 0) in vec2 center;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 radius;
out vec4 v_color;
out vec2 v_local;
void main() {
  int i = gl_VertexID;
  vec2 local = vec2(2.0 * float(i & 1) - 1.0, 2.0 * float(i >> 1) - 1.0);
  vec2 p = center + local * radius;
  gl_Position = vec4(2.0 * p.x - 1.0, -(2.0 * p.y - 1.0), 0.0, 1.0);
  v_color = color;
  v_local = local;
}
)";

// An antialiased disc.
constexpr std::string_view kDotFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_local;
out vec4 frag;
void main() {
  float d = length(v_local);
  float w = fwidth(d);
  float alpha = 1.0 - smoothstep(1.0 - w, 1.0, d);
  if (alpha < 0.01) discard;
  frag = vec4(v_color.rgb, v_color.a * alpha);
}
)";

constexpr std::string_view kFadeFragment = R"(#version 330 core
uniform sampler2D source_texture;
layout(std140) uniform FadeUniforms {
  float fade_factor;
  float pad0;
  float pad1;
  float pad2;
};
in vec2 uv;
out vec4 frag;
void main() { frag = texture(source_texture, uv) * fade_factor; }
)";

// One direction of a separable Gaussian that samples between texel pairs;
// a step is never shorter than 0.75 texel.
constexpr std::string_view kBlurFragment = R"(#version 330 core
uniform sampler2D source_texture;
layout(std140) uniform BlurUniforms {
  vec2 direction;
  float scale;
  uint kernel;
};
in vec2 uv;
out vec4 frag;
vec4 tap(vec2 step, float at) {
  return texture(source_texture, uv + step * at) + texture(source_texture, uv - step * at);
}
void main() {
  vec2 step = direction * (1.0 / vec2(textureSize(source_texture, 0))) * max(scale, 0.75);
  vec4 c = texture(source_texture, uv);
  if (kernel == 0u) {
    frag = c * 0.375 + tap(step, 1.4) * 0.3125;
  } else if (kernel == 1u) {
    frag = c * 0.3125 + tap(step, 1.286) * 0.328125 + tap(step, 3.0) * 0.015625;
  } else {
    frag = c * 0.2270270270 + tap(step, 1.385) * 0.3162 + tap(step, 3.231) * 0.0703;
  }
}
)";

constexpr std::string_view kCompositeFragment = R"(#version 330 core
uniform sampler2D source_texture;
in vec2 uv;
out vec4 frag;
void main() { frag = texture(source_texture, uv); }
)";

// Brightness becomes opacity, so a brighter line shows through a dimmer one.
constexpr std::string_view kCompositeLightFragment = R"(#version 330 core
uniform sampler2D source_texture;
in vec2 uv;
out vec4 frag;
void main() {
  vec4 c = texture(source_texture, uv);
  float m = max(c.r, max(c.g, c.b));
  frag = m > 0.0 ? vec4(c.rgb / m, m * c.a) : vec4(0.0);
}
)";

std::expected<GLuint, std::string> compile(GLenum kind, std::string_view source) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint size = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
    glGetShaderInfoLog(shader, size, nullptr, log.data());
    glDeleteShader(shader);
    return std::unexpected(log);
  }
  return shader;
}

}  // namespace

ShaderSource preview_shader_source(PreviewProgram program) {
  switch (program) {
    case PreviewProgram::Stroke:
      return {kStrokeVertex, kStrokeFragment};
    case PreviewProgram::Dot:
      return {kDotVertex, kDotFragment};
    case PreviewProgram::Fade:
      return {kFullscreenVertex, kFadeFragment};
    case PreviewProgram::Blur:
      return {kFullscreenVertex, kBlurFragment};
    case PreviewProgram::Composite:
      return {kFullscreenVertex, kCompositeFragment};
    case PreviewProgram::CompositeLight:
    case PreviewProgram::Count:
      break;
  }
  return {kFullscreenVertex, kCompositeLightFragment};
}

std::expected<unsigned, std::string> compile_preview_program(PreviewProgram which, std::string_view label) {
  const ShaderSource source = preview_shader_source(which);
  auto vertex = compile(GL_VERTEX_SHADER, source.vertex);
  if (!vertex) return std::unexpected(std::string(label) + " vertex shader: " + vertex.error());
  auto fragment = compile(GL_FRAGMENT_SHADER, source.fragment);
  if (!fragment) {
    glDeleteShader(*vertex);
    return std::unexpected(std::string(label) + " fragment shader: " + fragment.error());
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, *vertex);
  glAttachShader(program, *fragment);
  glLinkProgram(program);
  glDeleteShader(*vertex);
  glDeleteShader(*fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint size = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
    std::string log(static_cast<std::size_t>(std::max(size, 1)), '\0');
    glGetProgramInfoLog(program, size, nullptr, log.data());
    glDeleteProgram(program);
    return std::unexpected(std::string(label) + ": " + log);
  }
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glUseProgram(program);
  if (const GLint sampler = glGetUniformLocation(program, "source_texture"); sampler >= 0) glUniform1i(sampler, 0);
  glUseProgram(static_cast<GLuint>(previous));
  if (const GLuint fade = glGetUniformBlockIndex(program, "FadeUniforms"); fade != GL_INVALID_INDEX)
    glUniformBlockBinding(program, fade, kFadeBlockBinding);
  if (const GLuint blur = glGetUniformBlockIndex(program, "BlurUniforms"); blur != GL_INVALID_INDEX)
    glUniformBlockBinding(program, blur, kBlurBlockBinding);
  label_object(GL_PROGRAM, program, label);
  return program;
}

}  // namespace quorvexia::app::ui::render
