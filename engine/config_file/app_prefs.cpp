// The preferences record's defaults and JSON form.
#include "engine/config_file/app_prefs.hpp"

#include <algorithm>
#include <utility>

#include "engine/json/record.hpp"

namespace quorvexia::engine::config_file {

AppPrefs::AppPrefs() = default;
AppPrefs::AppPrefs(const AppPrefs&) = default;
AppPrefs::AppPrefs(AppPrefs&&) noexcept = default;
AppPrefs& AppPrefs::operator=(const AppPrefs&) = default;
AppPrefs& AppPrefs::operator=(AppPrefs&&) noexcept = default;
AppPrefs::~AppPrefs() = default;
bool operator==(const AppPrefs&, const AppPrefs&) = default;

std::vector<DacTypeName> EnabledDacTypes::default_types() {
  using K = DacTypeName::Kind;
  return {{K::Helios, {}},           {K::EtherDream, {}},   {K::Idn, {}},
          {K::LaserCubeNetwork, {}}, {K::LaserCubeUsb, {}}, {K::Avb, {}}};
}

namespace {

constexpr std::string_view kDacKindNames[] = {"Helios",       "EtherDream",   "Idn", "LaserCubeNetwork",
                                              "LaserCubeUsb", "Oscilloscope", "Avb"};
// Names earlier versions wrote, read as the family at the same position.
constexpr std::pair<std::string_view, DacTypeName::Kind> kDacOlderNames[] = {
    {"LasercubeWifi", DacTypeName::Kind::LaserCubeNetwork}, {"LasercubeUsb", DacTypeName::Kind::LaserCubeUsb}};
constexpr std::string_view kDacAcceptedNames[] = {
    "Helios",       "EtherDream", "Idn",    "LaserCubeNetwork", "LaserCubeUsb", "Oscilloscope", "Avb",
    "Custom",       "LasercubeWifi", "LasercubeUsb"};

json::Status read_dac_type(json::Reader& r, json::Node v, DacTypeName& out) {
  if (v.is_string()) {
    const std::string_view name = v.string();
    const auto found = std::ranges::find(kDacKindNames, name);
    if (found == std::end(kDacKindNames)) {
      for (const auto& [older, kind] : kDacOlderNames) {
        if (older == name) {
          out = {kind, {}};
          return {};
        }
      }
      return r.fail(v, json::unknown_variant(name, kDacAcceptedNames));
    }
    out = {static_cast<DacTypeName::Kind>(found - std::begin(kDacKindNames)), {}};
    return {};
  }
  if (!v.is_object()) return r.fail(v, json::invalid_type(json::describe(v), "string or map"));
  if (v.size() != 1) return r.fail(v, json::invalid_value("map", "map with a single key"));
  const json::NodeMember only = v.members().front();
  if (only.key != "Custom") return r.fail(v, json::unknown_variant(only.key, kDacAcceptedNames));
  json::PathScope scope(r, std::string_view("Custom"));
  out.kind = DacTypeName::Kind::Custom;
  return read_json(r, only.value, out.custom);
}

void write_dac_type(json::Writer& w, const DacTypeName& t) {
  if (t.kind != DacTypeName::Kind::Custom) {
    w.string(kDacKindNames[static_cast<std::size_t>(t.kind)]);
    return;
  }
  w.begin_object();
  w.key("Custom");
  w.string(t.custom);
  w.end_object();
}

constexpr std::string_view kThumbnailNames[] = {"Small", "Medium", "Large", "Fit"};
const json::EnumSpec kThumbnailSpec{kThumbnailNames};
constexpr std::string_view kFollowModeNames[] = {"Page", "Smooth"};
const json::EnumSpec kFollowModeSpec{kFollowModeNames};
constexpr std::string_view kWaveformNames[] = {"spectrum", "bands"};
const json::EnumSpec kWaveformSpec{kWaveformNames};

bool is_false(const bool& b) { return !b; }
bool is_zero(const std::uint32_t& n) { return n == 0; }
template <class T>
bool is_empty(const T& list) {
  return list.empty();
}

// The tour names sorted, each once.
void write_tours(json::Writer& w, const std::vector<std::string>& tours) {
  std::vector<std::string> sorted = tours;
  std::ranges::sort(sorted);
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  write_json(w, sorted);
}

const auto kPreview = json::record<PreviewPrefs>(
    "PreviewPrefs", json::field("show_video", &PreviewPrefs::show_video),
    json::field("show_checkered", &PreviewPrefs::show_checkered).or_default(true),
    json::field("line_width", &PreviewPrefs::line_width),
    json::field("enable_drag_to_pan", &PreviewPrefs::enable_drag_to_pan),
    json::field("afterglow", &PreviewPrefs::afterglow).read_with(deserialize_unit_float),
    json::field("afterglow_blur", &PreviewPrefs::afterglow_blur).read_with(deserialize_unit_float),
    json::field("glow", &PreviewPrefs::glow).read_with(deserialize_unit_float),
    json::field("laser_limitations", &PreviewPrefs::laser_limitations),
    json::field("velocity_dimming", &PreviewPrefs::velocity_dimming),
    json::field("debug_show_points", &PreviewPrefs::debug_show_points),
    json::field("show_oscilloscope_grid", &PreviewPrefs::show_oscilloscope_grid).or_default(false));

const auto kEnabledDacTypes =
    json::record<EnabledDacTypes>("EnabledDacTypes", json::field("types", &EnabledDacTypes::types));

const auto kLtc = json::record<LtcPrefs>(
    "LtcPrefs", json::field("device_id", &LtcPrefs::device_id).skip_if(json::is_none<std::string>),
    json::field("frame_rate_override", &LtcPrefs::frame_rate_override).skip_if(json::is_none<FrameRate>),
    json::field("channel", &LtcPrefs::channel), json::field("freewheel_ms", &LtcPrefs::freewheel_ms),
    json::field("keep_running_on_loss", &LtcPrefs::keep_running_on_loss));

const auto kDmx = json::record<DmxPrefs>(
    "DmxPrefs", json::field("enabled", &DmxPrefs::enabled),
    json::field("interface", &DmxPrefs::interface).skip_if(json::is_none<std::string>));

const auto kPonk = json::record<PonkPrefs>(
    "PonkPrefs", json::field("interface", &PonkPrefs::interface).skip_if(json::is_none<std::string>));

const auto kFollow =
    json::record<TimelineFollow>("TimelineFollow", json::field("enabled", &TimelineFollow::enabled),
                                 json::field("mode", &TimelineFollow::mode));

const auto kCompanions =
    json::record<FocusCompanions>("FocusCompanions", json::field("layers", &FocusCompanions::layers),
                                  json::field("clip_options", &FocusCompanions::clip_options),
                                  json::field("modulators", &FocusCompanions::modulators),
                                  json::field("output_groups", &FocusCompanions::output_groups));

const auto kChannel =
    json::record<AudioChannelConfig>("AudioChannelConfig", json::field("gate", &AudioChannelConfig::gate),
                                     json::field("limit", &AudioChannelConfig::limit));

const auto kPairedDevice =
    json::record<PairedDevice>("PairedDevice", json::field("name", &PairedDevice::name).required(),
                               json::field("token_sha256_hex", &PairedDevice::token_sha256_hex).required(),
                               json::field("created_at_unix", &PairedDevice::created_at_unix),
                               json::field("last_seen_unix", &PairedDevice::last_seen_unix));

const auto kWebApi = json::record<WebApiPrefs>("WebApiPrefs", json::field("enabled", &WebApiPrefs::enabled),
                                               json::field("port", &WebApiPrefs::port),
                                               json::field("allow_lan", &WebApiPrefs::allow_lan),
                                               json::field("paired_devices", &WebApiPrefs::paired_devices));

const auto kWindow = json::record<DetachedWindowState>(
    "DetachedWindowState", json::field("open", &DetachedWindowState::open).required(),
    json::field("outer_pos", &DetachedWindowState::outer_pos).skip_if(json::is_none<std::array<float, 2>>),
    json::field("inner_size", &DetachedWindowState::inner_size).skip_if(json::is_none<std::array<float, 2>>),
    json::field("manual_height", &DetachedWindowState::manual_height).skip_if(is_false));

using A = AppPrefs;
using OptText = std::string;
const auto kAppPrefs = json::record<A>(
    "AppPrefs", json::field("last_project_path", &A::last_project_path), json::field("preview", &A::preview),
    json::field("fps", &A::fps), json::field("enabled_dac_types", &A::enabled_dac_types),
    json::field("device_id", &A::device_id).skip_if(json::is_none<OptText>),
    json::field("install_id", &A::install_id).skip_if(json::is_none<OptText>),
    json::field("first_launch_at", &A::first_launch_at).skip_if(json::is_none<std::int64_t>),
    json::field("session_count", &A::session_count).skip_if(is_zero),
    json::field("pending_first_launch", &A::pending_first_launch).skip_if(is_false),
    json::field("laser_receiver_idn_unit_id", &A::laser_receiver_idn_unit_id)
        .skip_if(json::is_none<std::array<std::uint8_t, 16>>),
    json::field("has_seen_welcome", &A::has_seen_welcome),
    json::field("has_seen_assign_output_hint", &A::has_seen_assign_output_hint),
    json::field("has_seen_missing_laser_hint", &A::has_seen_missing_laser_hint),
    json::field("has_seen_modulation_drag_hint", &A::has_seen_modulation_drag_hint),
    json::field("has_seen_laser_receiver_hint", &A::has_seen_laser_receiver_hint),
    json::field("has_seen_node_graph_tour", &A::has_seen_node_graph_tour),
    json::field("has_seen_laser_setup_tour", &A::has_seen_laser_setup_tour),
    json::field("has_seen_shape_3d_tour", &A::has_seen_shape_3d_tour),
    json::field("has_seen_effects_tour", &A::has_seen_effects_tour),
    json::field("has_seen_library_tour", &A::has_seen_library_tour),
    json::field("has_seen_timeline_tour", &A::has_seen_timeline_tour),
    json::field("finished_tours", &A::finished_tours)
        .skip_if(is_empty<std::vector<std::string>>)
        .write_with(write_tours),
    json::field("has_seen_preview_intro", &A::has_seen_preview_intro),
    json::field("auto_check_updates", &A::auto_check_updates),
    json::field("dismissed_update_version", &A::dismissed_update_version).skip_if(json::is_none<OptText>),
    json::field("analytics_enabled", &A::analytics_enabled),
    json::field("crash_diagnostics_enabled", &A::crash_diagnostics_enabled),
    json::field("accepted_agreement_version", &A::accepted_agreement_version).skip_if(json::is_none<OptText>),
    json::field("agreement_version", &A::agreement_version).skip_if(json::is_none<OptText>),
    json::field("windows_file_assoc_exe", &A::windows_file_assoc_exe).skip_if(json::is_none<OptText>),
    json::field("clip_thumbnail_size", &A::clip_thumbnail_size),
    json::field("recent_text_fonts", &A::recent_text_fonts), json::field("ltc", &A::ltc),
    json::field("dmx", &A::dmx), json::field("ponk", &A::ponk),
    json::field("timecode_source", &A::timecode_source), json::field("show_clip_deck", &A::show_clip_deck),
    json::field("timeline_follow", &A::timeline_follow),
    json::field("focus_companions", &A::focus_companions),
    json::field("show_timeline_automation_panel", &A::show_timeline_automation_panel),
    json::field("timeline_audio_track_expanded", &A::timeline_audio_track_expanded).skip_if(is_false),
    json::field("timeline_waveform_style", &A::timeline_waveform_style),
    json::field("timeline_sections_hidden", &A::timeline_sections_hidden).skip_if(is_false),
    json::field("timeline_audio_analysis_off", &A::timeline_audio_analysis_off).skip_if(is_false),
    json::field("audio_input_device", &A::audio_input_device).skip_if(json::is_none<OptText>),
    json::field("audio_channel_configs", &A::audio_channel_configs),
    json::field("show_multi_laser_controls", &A::show_multi_laser_controls),
    json::field("avb_projection_map_warning_dismissed", &A::avb_projection_map_warning_dismissed)
        .skip_if(is_false),
    json::field("web_api", &A::web_api),
    json::field("detached_windows", &A::detached_windows)
        .skip_if(is_empty<std::map<std::string, DetachedWindowState>>));

}  // namespace

json::Status deserialize_unit_float(json::Reader& r, json::Node v, float& out) {
  double value = 0.0;
  if (!v.is_number() || !v.read_number(value)) return r.fail(v, json::invalid_type(json::describe(v), "f32"));
  float x = static_cast<float>(value);
  // Values just above 1 that round to 1.0 in single precision are fractions,
  // not percentages.
  if (value > 1.0000000596046448) x /= 100.0f;
  out = std::clamp(x, 0.0f, 1.0f);
  return {};
}

json::Status read_json(json::Reader& r, json::Node v, DacTypeName& out) { return read_dac_type(r, v, out); }
void write_json(json::Writer& w, const DacTypeName& t) { write_dac_type(w, t); }

QV_JSON_DEFINE(PreviewPrefs, kPreview);
QV_JSON_DEFINE(EnabledDacTypes, kEnabledDacTypes);
QV_JSON_DEFINE(LtcPrefs, kLtc);
QV_JSON_DEFINE(DmxPrefs, kDmx);
QV_JSON_DEFINE(PonkPrefs, kPonk);
QV_JSON_DEFINE(ClipThumbnailSize, kThumbnailSpec);
QV_JSON_DEFINE(TimelineFollowMode, kFollowModeSpec);
QV_JSON_DEFINE(WaveformStyle, kWaveformSpec);
QV_JSON_DEFINE(TimelineFollow, kFollow);
QV_JSON_DEFINE(FocusCompanions, kCompanions);
QV_JSON_DEFINE(AudioChannelConfig, kChannel);
QV_JSON_DEFINE(PairedDevice, kPairedDevice);
QV_JSON_DEFINE(WebApiPrefs, kWebApi);
QV_JSON_DEFINE(DetachedWindowState, kWindow);
QV_JSON_DEFINE(AppPrefs, kAppPrefs);

}  // namespace quorvexia::engine::config_file
