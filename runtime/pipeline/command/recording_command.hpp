// RecordingCommand: starting recordings of a clip into SVG, ILDA, laser AIFF,
// video or PNG files, capturing stills, and stopping. The format bytes are
// the recorders' own enumerations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace quorvexia::runtime {

struct RecordingCommand {
  struct StartSvg {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    float line_width = 1.0f;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t capture_fps = 0;
    bool single_file = false;
    std::optional<std::string> project_name;
  };
  struct StartIlda {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    std::uint8_t format = 0;
    bool include_palette = false;
    std::uint32_t capture_fps = 0;
    std::optional<std::string> project_name;
  };
  struct StartAiff {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    std::uint8_t channels = 0;
    std::uint32_t sample_rate = 0;
    bool scene_markers = false;
    std::optional<std::string> project_name;
  };
  // The look of a rendered picture: stroke width, afterglow, glow and the
  // laser's own limits.
  struct RenderLook {
    float line_width = 1.0f;
    float afterglow = 0.0f;
    float afterglow_blur = 0.0f;
    float glow = 0.0f;
    bool laser_limitations = false;
    bool velocity_dimming = false;
    bool transparent_bg = false;
  };
  struct StartVideo {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t codec = 0;
    RenderLook look;
    std::optional<std::string> project_name;
  };
  struct StartPng {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    RenderLook look;
    std::uint32_t capture_fps = 0;
    bool single_file = false;
    std::optional<std::string> project_name;
  };
  struct StartLoop {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    std::uint8_t capture_mode = 0;
    std::uint8_t image_format = 0;
    bool image_single_file = false;
    std::uint8_t ilda_format = 0;
    bool ilda_include_palette = false;
    std::uint8_t aiff_channels = 0;
    std::uint32_t aiff_sample_rate = 0;
    bool aiff_scene_markers = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t codec = 0;
    bool perfect_loop_enabled = false;
    std::optional<double> timed_stop_seconds;
    std::uint32_t capture_fps = 0;
    RenderLook look;
    std::optional<std::string> project_name;
  };
  struct CaptureStillSvg {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    float line_width = 1.0f;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<std::string> project_name;
  };
  struct CaptureStillPng {
    std::uint64_t clip_id = 0;
    std::uint64_t column = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    RenderLook look;
    std::optional<std::string> project_name;
  };
  struct Stop {};

  using Variant = std::variant<StartSvg, StartIlda, StartAiff, StartVideo, StartPng, StartLoop,
                               CaptureStillSvg, CaptureStillPng, Stop>;
  Variant value;
  std::size_t index() const { return value.index(); }

  bool is_stop() const { return std::holds_alternative<Stop>(value); }
  // Every recording command but Stop names a clip.
  std::optional<std::uint64_t> clip_id() const;
};

}  // namespace quorvexia::runtime
