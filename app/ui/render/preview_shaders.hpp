// The preview effects' GLSL 3.30 programs, compiled once per GL context:
// the full-target triangle (three vertices, no buffers), the stroke and dot
// geometry, the trail's fade and blur, and the two composites. Uniform
// blocks are std140 records of 16 bytes written field by field.
//
// Textures are addressed as GL stores them: row 0 at the bottom of the
// target. The full-target pass maps clip space onto texture space without a
// flip, so passes between targets never turn the image over, and the
// geometry puts the preview's top (y = 0) at the top of the target.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quorvexia::app::ui::render {

// Uniform block binding points.
inline constexpr unsigned kFadeBlockBinding = 0;
inline constexpr unsigned kBlurBlockBinding = 1;

enum class PreviewProgram : unsigned {
  Stroke,
  Dot,
  Fade,
  Blur,
  Composite,       // the sample unchanged
  CompositeLight,  // colour normalised to its brightest channel, brightness as opacity
  Count,
};

// The GLSL sources of a program (vertex, fragment).
struct ShaderSource {
  std::string_view vertex;
  std::string_view fragment;
};
ShaderSource preview_shader_source(PreviewProgram program);

// Compiles and links a program, binding its texture to unit 0 and its
// uniform block to its binding point; the driver's log on failure.
std::expected<unsigned, std::string> compile_preview_program(PreviewProgram program, std::string_view label);

}  // namespace quorvexia::app::ui::render
