// The live preferences and their setters.

#include "app/prefs/prefs_manager.hpp"

#include <algorithm>
#include <utility>

#include "app/prefs/all_configs.hpp"
#include "engine/util/log.hpp"
#include "runtime/laser_receiver/unit_id.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app {

namespace {

namespace analytics = telemetry::analytics;

constexpr std::size_t kRecentFonts = 10;
constexpr std::uint64_t kMaxFreewheelMs = 2000;

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::prefs_manager");
  return l;
}

// The seen flag of a tour id, or nullptr for an id that is not a tour.
bool* tour_flag(AppPrefs& prefs, std::string_view id) {
  if (id == "node_graph") return &prefs.has_seen_node_graph_tour;
  if (id == "laser_setup") return &prefs.has_seen_laser_setup_tour;
  if (id == "shape_3d") return &prefs.has_seen_shape_3d_tour;
  if (id == "effects") return &prefs.has_seen_effects_tour;
  if (id == "library") return &prefs.has_seen_library_tour;
  if (id == "timeline") return &prefs.has_seen_timeline_tour;
  return nullptr;
}

}  // namespace

PrefsManager::PrefsManager(AppPrefs prefs) : prefs_(std::move(prefs)) {
  logger().info("PrefsManager loaded: fps={}", prefs_.fps);
  if (!prefs_.laser_receiver_idn_unit_id) {
    prefs_.laser_receiver_idn_unit_id = runtime::laser_receiver::generate_unit_id();
    changed();
  }
}

void PrefsManager::store_into(AllConfigs& configs) {
  if (!dirty_) return;
  configs.prefs.value = prefs_;
  configs.prefs.dirty = true;
  dirty_ = false;
}

void PrefsManager::set_has_seen_tour(std::string_view tour_id) {
  if (bool* flag = tour_flag(prefs_, tour_id)) set_flag(*flag, true);
}

bool PrefsManager::set_tour_finished(std::string_view tour_id, bool finished) {
  auto& tours = prefs_.finished_tours;  // a set: the file holds it sorted
  const bool present = std::ranges::find(tours, tour_id) != tours.end();
  if (finished == present) return false;
  if (finished) {
    tours.emplace_back(tour_id);
  } else {
    std::erase(tours, tour_id);
  }
  dirty_ = true;
  return true;
}

void PrefsManager::reset_tour(std::string_view tour_id) {
  if (bool* flag = tour_flag(prefs_, tour_id)) set_flag(*flag, false);
  set_tour_finished(tour_id, false);
}

void PrefsManager::mark_assign_output_hint_seen() { set_flag(prefs_.has_seen_assign_output_hint, true); }
void PrefsManager::mark_missing_laser_hint_seen() { set_flag(prefs_.has_seen_missing_laser_hint, true); }
void PrefsManager::mark_modulation_drag_hint_seen() { set_flag(prefs_.has_seen_modulation_drag_hint, true); }
void PrefsManager::mark_laser_receiver_hint_seen() { set_flag(prefs_.has_seen_laser_receiver_hint, true); }
void PrefsManager::mark_preview_intro_seen() { set_flag(prefs_.has_seen_preview_intro, true); }

void PrefsManager::reset_hints() {
  set_flag(prefs_.has_seen_assign_output_hint, false);
  set_flag(prefs_.has_seen_missing_laser_hint, false);
  set_flag(prefs_.has_seen_modulation_drag_hint, false);
  set_flag(prefs_.has_seen_laser_receiver_hint, false);
}

void PrefsManager::unsee_hint(std::string_view hint) {
  if (hint == "assign_output") set_flag(prefs_.has_seen_assign_output_hint, false);
  if (hint == "missing_laser") set_flag(prefs_.has_seen_missing_laser_hint, false);
  if (hint == "modulation_drag") set_flag(prefs_.has_seen_modulation_drag_hint, false);
  if (hint == "laser_receiver") set_flag(prefs_.has_seen_laser_receiver_hint, false);
}

std::optional<DetachedWindowPrefs> PrefsManager::detached_window(std::string_view key) const {
  const auto found = prefs_.detached_windows.find(std::string(key));
  if (found == prefs_.detached_windows.end()) return std::nullopt;
  return found->second;
}

void PrefsManager::set_detached_window(std::string_view key, const DetachedWindowPrefs& window) {
  const auto found = prefs_.detached_windows.find(std::string(key));
  if (found != prefs_.detached_windows.end() && found->second == window) return;
  prefs_.detached_windows.insert_or_assign(std::string(key), window);
  changed();
}

void PrefsManager::set_show_clip_deck(bool show) { set_flag(prefs_.show_clip_deck, show); }
void PrefsManager::toggle_clip_deck() { set_flag(prefs_.show_clip_deck, !prefs_.show_clip_deck); }
void PrefsManager::set_focus_companions(const engine::config_file::FocusCompanions& companions) {
  set_flag(prefs_.focus_companions, companions);
}

void PrefsManager::push_recent_text_font(std::string_view name) {
  std::vector<std::string> fonts;
  fonts.reserve(kRecentFonts);
  fonts.emplace_back(name);
  for (const auto& font : prefs_.recent_text_fonts) {
    if (fonts.size() == kRecentFonts) break;
    if (font != name) fonts.push_back(font);
  }
  compare_and_store(prefs_.recent_text_fonts, std::move(fonts));
}

void PrefsManager::set_recent_text_fonts(std::vector<std::string> fonts) {
  replace(prefs_.recent_text_fonts, std::move(fonts));
}

void PrefsManager::set_analytics_enabled(bool enabled) {
  if (prefs_.analytics_enabled == enabled) return;
  prefs_.analytics_enabled = enabled;
  changed();
  analytics::set_product_analytics_enabled(enabled);
  if (enabled && prefs_.pending_first_launch) {
    prefs_.pending_first_launch = false;
    analytics::capture_first_launch();
  }
}

void PrefsManager::set_crash_diagnostics_enabled(bool enabled) {
  if (prefs_.crash_diagnostics_enabled == enabled) return;
  prefs_.crash_diagnostics_enabled = enabled;
  changed();
  analytics::set_crash_diagnostics_enabled(enabled);
}

void PrefsManager::set_audio_input_device(std::optional<std::string> device) {
  if (prefs_.audio_input_device == device) return;
  if (device) analytics::mark_feature_used(analytics::UsageFeature::AudioInput);
  prefs_.audio_input_device = std::move(device);
  changed();
}

void PrefsManager::set_ltc(engine::config_file::LtcPrefs ltc) {
  ltc.freewheel_ms = std::min(ltc.freewheel_ms, kMaxFreewheelMs);
  compare_and_store(prefs_.ltc, std::move(ltc));
}

void PrefsManager::set_fps(std::uint32_t fps) { compare_and_store(prefs_.fps, fps); }
void PrefsManager::set_auto_check_updates(bool check) { compare_and_store(prefs_.auto_check_updates, check); }
void PrefsManager::set_clip_thumbnail_size(engine::config_file::ClipThumbnailSize size) {
  compare_and_store(prefs_.clip_thumbnail_size, size);
}
void PrefsManager::set_show_multi_laser_controls(bool show) {
  compare_and_store(prefs_.show_multi_laser_controls, show);
}
void PrefsManager::set_timecode_source(engine::TimecodeSource source) {
  compare_and_store(prefs_.timecode_source, source);
}
void PrefsManager::set_timeline_follow(const engine::config_file::TimelineFollow& follow) {
  compare_and_store(prefs_.timeline_follow, follow);
}
void PrefsManager::set_show_timeline_automation_panel(bool show) {
  compare_and_store(prefs_.show_timeline_automation_panel, show);
}
void PrefsManager::set_timeline_audio_track_expanded(bool expanded) {
  compare_and_store(prefs_.timeline_audio_track_expanded, expanded);
}
void PrefsManager::set_timeline_waveform_style(engine::config_file::WaveformStyle style) {
  compare_and_store(prefs_.timeline_waveform_style, style);
}
void PrefsManager::set_timeline_sections_hidden(bool hidden) {
  compare_and_store(prefs_.timeline_sections_hidden, hidden);
}
void PrefsManager::set_timeline_audio_analysis_off(bool off) {
  compare_and_store(prefs_.timeline_audio_analysis_off, off);
}
void PrefsManager::set_dmx(const engine::config_file::DmxPrefs& dmx) { compare_and_store(prefs_.dmx, dmx); }
void PrefsManager::set_ponk(const engine::config_file::PonkPrefs& ponk) {
  compare_and_store(prefs_.ponk, ponk);
}

void PrefsManager::set_last_project_path(const std::optional<std::filesystem::path>& path) {
  const auto& stored = prefs_.last_project_path;
  // Compared as paths: "a/./b" and "a/b" differ, as the system's paths do.
  if (stored.has_value() == path.has_value() && (!path || std::filesystem::path(*stored) == *path)) return;
  prefs_.last_project_path = path ? std::optional<std::string>(path->string()) : std::nullopt;
  changed();
}

void PrefsManager::set_dismissed_update_version(std::optional<std::string> version) {
  compare_and_store(prefs_.dismissed_update_version, std::move(version));
}

void PrefsManager::set_accepted_agreement_version(std::optional<std::string> version) {
  const bool same = prefs_.accepted_agreement_version == version && (!version || !prefs_.agreement_version);
  if (same) return;
  if (version) prefs_.agreement_version.reset();
  prefs_.accepted_agreement_version = std::move(version);
  changed();
}

void PrefsManager::dismiss_avb_projection_map_warning() {
  compare_and_store(prefs_.avb_projection_map_warning_dismissed, true);
}

void PrefsManager::set_web_api_enabled(bool enabled) { compare_and_store(prefs_.web_api.enabled, enabled); }
void PrefsManager::set_web_api_port(std::uint16_t port) { compare_and_store(prefs_.web_api.port, port); }
void PrefsManager::set_web_api_allow_lan(bool allow) { compare_and_store(prefs_.web_api.allow_lan, allow); }

void PrefsManager::add_paired_device(engine::config_file::PairedDevice device) {
  prefs_.web_api.paired_devices.push_back(std::move(device));
  changed();
}

void PrefsManager::touch_paired_device(std::string_view token_sha256_hex, std::uint64_t unix_seconds) {
  for (auto& device : prefs_.web_api.paired_devices) {
    if (device.token_sha256_hex == token_sha256_hex) {
      compare_and_store(device.last_seen_unix, unix_seconds);
      return;
    }
  }
}

bool PrefsManager::remove_paired_device(std::string_view token_sha256_hex) {
  const auto removed = std::erase_if(prefs_.web_api.paired_devices, [&](const auto& device) {
    return device.token_sha256_hex == token_sha256_hex;
  });
  if (removed == 0) return false;
  changed();
  return true;
}

void PrefsManager::clear_paired_devices() {
  if (prefs_.web_api.paired_devices.empty()) return;
  prefs_.web_api.paired_devices.clear();
  changed();
}

void PrefsManager::set_enabled_dac_types(engine::config_file::EnabledDacTypes types) {
  replace(prefs_.enabled_dac_types, std::move(types));
}
void PrefsManager::set_preview(const engine::config_file::PreviewPrefs& preview) {
  replace(prefs_.preview, preview);
}
void PrefsManager::set_audio_channel_configs(std::vector<engine::config_file::AudioChannelConfig> configs) {
  replace(prefs_.audio_channel_configs, std::move(configs));
}

}  // namespace quorvexia::app
