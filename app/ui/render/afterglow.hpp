// The afterglow preview effect: each frame the preview's line geometry is
// drawn 4× multisampled into a floating-point clip target; a trail target
// keeps the clips of earlier frames, fading and softening them frame by
// frame like a phosphor; then trail and clip are composited into the GUI's
// frame, the clip with brightness as opacity so overlapping lines add up
// like light. The bloom reads the clip and trail targets.
//
// AfterglowResources lives in the GL host's callback resource map for the
// life of the context; an AfterglowCallback is made each frame by the main
// preview for its rectangle.
//
// Thread ownership: the thread that renders the GUI (or a rasterizer's own
// thread with its own resources).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/ui/render/hdr_target.hpp"
#include "app/ui/render/preview_shaders.hpp"
#include "app/ui/toolkit/paint/gpu_callback.hpp"
#include "engine/geometry/preview.hpp"

namespace quorvexia::app::ui::render {

// std140 records of 16 bytes, as the shaders read them.
struct FadeUniforms {
  float fade_factor = 1.0f;
  float padding[3] = {0, 0, 0};
};
struct BlurUniforms {
  float direction[2] = {0, 0};
  float scale = 0.0f;
  std::uint32_t kernel = 0;  // 0: 5 taps, 1: 7 taps, otherwise 9 taps
};
static_assert(sizeof(FadeUniforms) == 16 && sizeof(BlurUniforms) == 16);

class AfterglowResources {
 public:
  // Compiles the programs and makes the targets at 1 × 1 in the current
  // context; the shader log when a program does not build.
  static std::expected<std::shared_ptr<AfterglowResources>, std::string> create();
  ~AfterglowResources();
  AfterglowResources(const AfterglowResources&) = delete;
  AfterglowResources& operator=(const AfterglowResources&) = delete;

  // Targets at `width` × `height` (each side at least 1), cleared.
  void resize(unsigned width, unsigned height);
  int width() const { return clip_.width; }
  int height() const { return clip_.height; }

  // The targets the bloom samples.
  const HdrTarget& clip() const { return clip_; }
  const HdrTarget& trail() const { return trail_; }

  // What the effect did so far: geometry uploads and offscreen passes.
  struct Counters {
    std::uint64_t uploads = 0;
    std::uint64_t passes = 0;
  };
  const Counters& counters() const { return counters_; }

 private:
  friend class AfterglowCallback;
  AfterglowResources() = default;
  void upload(const engine::geometry::PrebuiltGeometry& geometry);
  // Draws a full-target triangle of `program` sampling `source`.
  void fullscreen(PreviewProgram program, const HdrTarget& source) const;
  void begin_pass(const HdrTarget& target, bool clear);
  void write_fade(float fade);
  void write_blur(float scale);

  std::array<unsigned, static_cast<std::size_t>(PreviewProgram::Count)> programs_{};
  unsigned sampler_ = 0;
  unsigned empty_vertex_array_ = 0;
  unsigned stroke_vertex_array_ = 0;
  unsigned dot_vertex_array_ = 0;
  unsigned stroke_vertices_ = 0;
  unsigned stroke_indices_ = 0;
  unsigned dot_instances_ = 0;
  unsigned fade_uniform_ = 0;
  unsigned blur_h_uniform_ = 0;
  unsigned blur_v_uniform_ = 0;
  HdrTarget clip_;
  HdrTarget msaa_;
  HdrTarget trail_;
  HdrTarget temp_;
  std::pair<unsigned, unsigned> size_{0, 0};  // as asked, before any clamp
  engine::geometry::PrebuiltGeometry uploaded_;
  std::optional<float> last_fade_;
  std::optional<float> last_blur_scale_;
  Counters counters_;
};

class AfterglowCallback final : public toolkit::GpuCallback {
 public:
  std::uint32_t width = 0;  // the preview rectangle in physical pixels
  std::uint32_t height = 0;
  engine::geometry::PrebuiltGeometry geometry = engine::geometry::PrebuiltGeometry::empty();
  float fade = 0.0f;  // trail multiplier per frame
  float blur = 0.0f;  // 0..1
  float pixels_per_point = 1.0f;
  bool trail = false;   // keep, fade and blur a trail; off clears it every frame
  bool visible = true;  // off: prepare only uploads the geometry

  void prepare(toolkit::CallbackResources& resources) override;
  void paint(const toolkit::PaintInfo& info, toolkit::CallbackResources& resources) override;
};

// Called each frame that has a GL context (the shell's frame): puts the
// afterglow's resources into the map the first time, where they stay for
// the life of the renderer. False, logged once, when they cannot be made;
// the preview then draws without the effect.
bool ensure_afterglow_resources(toolkit::CallbackResources& resources);

}  // namespace quorvexia::app::ui::render
