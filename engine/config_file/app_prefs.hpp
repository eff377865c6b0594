// The application preferences of prefs.json: every key with its default.
// The engine declares the record so that everything that reads or writes the
// file shares it; what each preference does belongs to its users.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"
#include "engine/show/timecode.hpp"

namespace quorvexia::engine::config_file {

struct PreviewPrefs {
  bool show_video = true;
  bool show_checkered = false;
  float line_width = 2.0f;
  bool enable_drag_to_pan = true;
  float afterglow = 0.0f;
  float afterglow_blur = 0.3f;
  float glow = 0.3f;
  bool laser_limitations = false;
  bool velocity_dimming = false;
  bool debug_show_points = false;
  bool show_oscilloscope_grid = true;
  friend bool operator==(const PreviewPrefs&, const PreviewPrefs&) = default;
};

// A DAC type that may be enabled: one of the built-in families, or a custom
// type by name.
struct DacTypeName {
  enum class Kind : std::uint8_t {
    Helios,
    EtherDream,
    Idn,
    LaserCubeNetwork,
    LaserCubeUsb,
    Oscilloscope,
    Avb,
    Custom
  };
  Kind kind = Kind::Helios;
  std::string custom;  // the name of a Custom type
  friend auto operator<=>(const DacTypeName&, const DacTypeName&) = default;
};

// The DAC families discovery runs for. The default enables every built-in
// family except the oscilloscope.
struct EnabledDacTypes {
  std::vector<DacTypeName> types = default_types();
  static std::vector<DacTypeName> default_types();
  friend bool operator==(const EnabledDacTypes&, const EnabledDacTypes&) = default;
};

struct LtcPrefs {
  std::optional<std::string> device_id;
  std::optional<FrameRate> frame_rate_override;
  std::uint64_t channel = 0;
  std::uint64_t freewheel_ms = 500;
  bool keep_running_on_loss = false;
  friend bool operator==(const LtcPrefs&, const LtcPrefs&) = default;
};

struct DmxPrefs {
  bool enabled = false;
  std::optional<std::string> interface;
  friend bool operator==(const DmxPrefs&, const DmxPrefs&) = default;
};

struct PonkPrefs {
  std::optional<std::string> interface;
  friend bool operator==(const PonkPrefs&, const PonkPrefs&) = default;
};

enum class ClipThumbnailSize : std::uint8_t { Small, Medium, Large, Fit };
enum class TimelineFollowMode : std::uint8_t { Page, Smooth };
enum class WaveformStyle : std::uint8_t { Spectrum, Bands };  // "spectrum", "bands"

struct TimelineFollow {
  bool enabled = true;
  TimelineFollowMode mode = TimelineFollowMode::Page;
  friend bool operator==(const TimelineFollow&, const TimelineFollow&) = default;
};

struct FocusCompanions {
  bool layers = true;
  bool clip_options = true;
  bool modulators = true;
  bool output_groups = false;
  friend bool operator==(const FocusCompanions&, const FocusCompanions&) = default;
};

struct AudioChannelConfig {
  float gate = 0.0f;
  float limit = 1.0f;
  friend bool operator==(const AudioChannelConfig&, const AudioChannelConfig&) = default;
};

// A device allowed to use the web API: only the SHA-256 of its token is kept.
struct PairedDevice {
  std::string name;
  std::string token_sha256_hex;
  std::uint64_t created_at_unix = 0;
  std::uint64_t last_seen_unix = 0;
  friend bool operator==(const PairedDevice&, const PairedDevice&) = default;
};

struct WebApiPrefs {
  bool enabled = false;
  std::uint16_t port = 9620;
  bool allow_lan = true;
  std::vector<PairedDevice> paired_devices;
  friend bool operator==(const WebApiPrefs&, const WebApiPrefs&) = default;
};

struct DetachedWindowState {
  bool open = false;
  std::optional<std::array<float, 2>> outer_pos;
  std::optional<std::array<float, 2>> inner_size;
  bool manual_height = false;
  friend bool operator==(const DetachedWindowState&, const DetachedWindowState&) = default;
};

struct AppPrefs {
  static constexpr std::string_view kFileName = "prefs.json";

  std::optional<std::string> last_project_path;
  PreviewPrefs preview;
  std::uint32_t fps = 60;
  EnabledDacTypes enabled_dac_types;
  std::optional<std::string> device_id;
  std::optional<std::string> install_id;
  std::optional<std::int64_t> first_launch_at;
  std::uint32_t session_count = 0;
  bool pending_first_launch = false;
  std::optional<std::array<std::uint8_t, 16>> laser_receiver_idn_unit_id;
  bool has_seen_welcome = false;
  bool has_seen_assign_output_hint = false;
  bool has_seen_missing_laser_hint = false;
  bool has_seen_modulation_drag_hint = false;
  bool has_seen_laser_receiver_hint = false;
  bool has_seen_node_graph_tour = false;
  bool has_seen_laser_setup_tour = false;
  bool has_seen_shape_3d_tour = false;
  bool has_seen_effects_tour = false;
  bool has_seen_library_tour = false;
  bool has_seen_timeline_tour = false;
  std::vector<std::string> finished_tours;  // written sorted, without repeats
  bool has_seen_preview_intro = false;
  bool auto_check_updates = true;
  std::optional<std::string> dismissed_update_version;
  bool analytics_enabled = false;
  bool crash_diagnostics_enabled = false;
  std::optional<std::string> accepted_agreement_version;
  std::optional<std::string> agreement_version;
  std::optional<std::string> windows_file_assoc_exe;
  ClipThumbnailSize clip_thumbnail_size = ClipThumbnailSize::Fit;
  std::vector<std::string> recent_text_fonts;
  LtcPrefs ltc;
  DmxPrefs dmx;
  PonkPrefs ponk;
  TimecodeSource timecode_source = TimecodeSource::Internal;
  bool show_clip_deck = true;
  TimelineFollow timeline_follow;
  FocusCompanions focus_companions;
  bool show_timeline_automation_panel = true;
  bool timeline_audio_track_expanded = false;
  WaveformStyle timeline_waveform_style = WaveformStyle::Spectrum;
  bool timeline_sections_hidden = false;
  bool timeline_audio_analysis_off = false;
  std::optional<std::string> audio_input_device;
  std::vector<AudioChannelConfig> audio_channel_configs;
  bool show_multi_laser_controls = false;
  bool avb_projection_map_warning_dismissed = false;
  WebApiPrefs web_api;
  std::map<std::string, DetachedWindowState> detached_windows;

  AppPrefs();
  AppPrefs(const AppPrefs&);
  AppPrefs(AppPrefs&&) noexcept;
  AppPrefs& operator=(const AppPrefs&);
  AppPrefs& operator=(AppPrefs&&) noexcept;
  ~AppPrefs();
  friend bool operator==(const AppPrefs&, const AppPrefs&);
};

// JSON: the keys in declaration order; optional keys only when set, flags
// that default to false only when true, "session_count" only when not 0,
// "finished_tours" and "detached_windows" only when not empty. Reading takes
// any order, skips unknown keys, refuses a repeated key or a wrong type, and
// gives every absent key its default.
// Reads a fraction: a number above 1 is a percentage and is divided by 100;
// the result is clamped to [0, 1]. Anything but a number is refused.
json::Status deserialize_unit_float(json::Reader& r, json::Node v, float& out);

QV_JSON_DECLARE(PreviewPrefs);
QV_JSON_DECLARE(DacTypeName);
QV_JSON_DECLARE(EnabledDacTypes);
QV_JSON_DECLARE(LtcPrefs);
QV_JSON_DECLARE(DmxPrefs);
QV_JSON_DECLARE(PonkPrefs);
QV_JSON_DECLARE(ClipThumbnailSize);
QV_JSON_DECLARE(TimelineFollowMode);
QV_JSON_DECLARE(WaveformStyle);
QV_JSON_DECLARE(TimelineFollow);
QV_JSON_DECLARE(FocusCompanions);
QV_JSON_DECLARE(AudioChannelConfig);
QV_JSON_DECLARE(PairedDevice);
QV_JSON_DECLARE(WebApiPrefs);
QV_JSON_DECLARE(DetachedWindowState);
QV_JSON_DECLARE(AppPrefs);

}  // namespace quorvexia::engine::config_file
