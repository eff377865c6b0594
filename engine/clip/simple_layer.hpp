// The settings of a simple (non-graph) layer: its one active source with that
// source's own settings, and the settings every source shares (colour, fade,
// colour override, point cap, vectorizer settings, dotter, duplicator, output
// transform and camera).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/draw_settings.hpp"
#include "engine/clip/layer_color.hpp"
#include "engine/clip/layer_transforms.hpp"
#include "engine/clip/lissajous.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/clip/text_settings.hpp"
#include "engine/json/fwd.hpp"
#include "engine/vectorizer/types.hpp"

namespace quorvexia::engine::clip {

// The laser-stream protocol a receiver source listens to.
enum class ReceiverProtocol : std::uint8_t { Idn = 0, Ponk = 1 };
inline constexpr std::array<std::string_view, 2> kReceiverProtocolNames = {"Idn", "Ponk"};

// Whether received points pass through as they come or are rebuilt into paths.
enum class LaserReceiverPointMode : std::uint8_t { PreserveSamples = 0, RebuildPaths = 1 };
inline constexpr std::array<std::string_view, 2> kLaserReceiverPointModeNames = {"PreserveSamples",
                                                                                 "RebuildPaths"};

constexpr std::string_view name(ReceiverProtocol v) {
  return kReceiverProtocolNames[static_cast<std::uint8_t>(v) & 1u];
}
constexpr std::string_view name(LaserReceiverPointMode v) {
  return kLaserReceiverPointModeNames[static_cast<std::uint8_t>(v) & 1u];
}

// The point cap of a layer's source: the most points taken from upstream.
// Its one form is {"UpstreamCap": count}.
struct SourceFidelity {
  std::uint64_t upstream_cap = 500;
  friend bool operator==(const SourceFidelity&, const SourceFidelity&) = default;
};

// The settings of a media-file source.
struct FileSettings {
  std::optional<std::string> image_path;
  // A second path carried along with copies; no stored form holds it.
  std::optional<std::string> extra_path;
  // The error last shown for the file, kept up to date by the show thread
  // while the clip runs; no stored form holds it.
  std::optional<std::string> file_error;
  // Frames per second; a stored value is clamped into 1..120 when read.
  std::optional<float> ilda_frame_rate = 25.0f;
  float ilda_speed = 1.0f;
  bool ilda_paused = false;
  IldaPlaybackMode ilda_playback_mode = IldaPlaybackMode::Loop;
  float obj_crease_angle = 30.0f;  // degrees
  bool obj_suggestive_contours = false;
  ObjVisibilityMode obj_visibility_mode = ObjVisibilityMode::BackfaceCull;
  float obj_sc_threshold = 0.01f;
  float obj_min_projected_chain_length = 0.0f;  // 0: no minimum
  std::uint64_t obj_max_projected_chains = 0;   // 0: no limit
  ResolutionSetting file_resolution = ResolutionSetting::High;

  friend bool operator==(const FileSettings&, const FileSettings&) = default;
};

// The names of a video-input source's NDI, Syphon and Spout sources.
struct NdiSettings {
  std::optional<std::string> ndi_source;
  std::optional<std::string> syphon_source;
  std::optional<std::string> spout_source;
  friend bool operator==(const NdiSettings&, const NdiSettings&) = default;
};

struct LaserReceiverSettings {
  ReceiverProtocol receiver_protocol = ReceiverProtocol::Idn;
  LaserReceiverPointMode laser_receiver_point_mode = LaserReceiverPointMode::PreserveSamples;
  friend bool operator==(const LaserReceiverSettings&, const LaserReceiverSettings&) = default;
};

// The active source of a simple layer with its own settings. The variant's
// index is the layer's InputMode.
class SourceConfig {
 public:
  using Variant = std::variant<ShapeSettings, LissajousSettings, FileSettings, NdiSettings,
                               LaserReceiverSettings, TextSettings, DrawSettings>;

  // A shape source with the shape defaults. The special members are defined
  // out of line so that the variant's are not generated in every includer.
  SourceConfig();
  SourceConfig(const SourceConfig&);
  SourceConfig(SourceConfig&&) noexcept;
  SourceConfig& operator=(const SourceConfig&);
  SourceConfig& operator=(SourceConfig&&) noexcept;
  ~SourceConfig();
  template <class S>
  requires std::is_constructible_v<Variant, S&&> &&
      (!std::is_same_v<std::remove_cvref_t<S>, SourceConfig>)explicit SourceConfig(S&& settings)
      : source_(std::forward<S>(settings)) {}

  // The new source of a mode: that source's defaults.
  static SourceConfig for_mode(InputMode mode);

  InputMode mode() const { return static_cast<InputMode>(source_.index()); }
  const Variant& variant() const { return source_; }
  Variant& variant() { return source_; }
  template <class S>
  const S* get_if() const {
    return std::get_if<S>(&source_);
  }
  template <class S>
  S* get_if() {
    return std::get_if<S>(&source_);
  }

  friend bool operator==(const SourceConfig& a, const SourceConfig& b);

 private:
  Variant source_;
};

struct SimpleLayerCommon {
  SourceConfig source;
  SourceFidelity source_fidelity;
  vectorizer::VectorizationParams vectorization_params;
  LayerColor color;
  float color_fade_ends = 0.0f;
  // The layer colour replaces the source's own colours (shape and text
  // sources always draw in the layer colour).
  bool color_override = false;
  Dotter dotter;
  Duplicator duplicator;
  OutputTransform output;
  Camera camera;

  InputMode input_mode() const { return source.mode(); }

  // Makes `mode` the active source with that source's defaults; nothing
  // changes when it already is. No other member is touched.
  void set_input_mode(InputMode mode);

  // Makes a media file the active source (always a fresh one, even over a
  // file source) with the default file settings and this path, and resets
  // the vectorizer settings, the point cap and the colour override. The
  // path is stored as given.
  void set_file_source(std::string path);

  friend bool operator==(const SimpleLayerCommon&, const SimpleLayerCommon&) = default;
};

// JSON forms of the source enumerations: the name; reading also takes
// {"Name": null} (buffered content also {"Name": {}}). The point cap is
// {"UpstreamCap": count}.
json::Status read_json(json::Reader& r, json::Node v, ReceiverProtocol& out);
json::Status read_json(json::Reader& r, json::Node v, LaserReceiverPointMode& out);
json::Status read_json(json::Reader& r, json::Node v, ObjVisibilityMode& out);
json::Status read_json(json::Reader& r, json::Node v, SourceFidelity& out);
void write_json(json::Writer& w, ReceiverProtocol v);
void write_json(json::Writer& w, LaserReceiverPointMode v);
void write_json(json::Writer& w, ObjVisibilityMode v);
void write_json(json::Writer& w, const SourceFidelity& v);

// The settings are stored only through their flat form (simple_layer_flat):
// writing converts to it and writes it, reading reads it and converts back.
json::Status read_json(json::Reader& r, json::Node v, SimpleLayerCommon& out);
void write_json(json::Writer& w, const SimpleLayerCommon& v);

}  // namespace quorvexia::engine::clip
