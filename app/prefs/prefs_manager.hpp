#pragma once

// PrefsManager: the one owner of the live application preferences while the
// program runs. Every change goes through a setter that compares, stores and
// remembers it: `dirty` asks the next persistence pass to hand the record to
// prefs.json (`store_into`), and `revision` tells observers that published
// preferences changed. Onboarding and layout flags mark `dirty` only.
//
// Thread ownership: the thread that runs the window or the headless loop.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/app_prefs.hpp"

namespace quorvexia::app {

struct AllConfigs;

using DetachedWindowPrefs = engine::config_file::DetachedWindowState;

class PrefsManager {
 public:
  // Takes the loaded record (logs "PrefsManager loaded: fps={}"). A record
  // without a laser-receiver unit id gets a new one, so the first
  // persistence pass stores it (dirty, revision 1).
  explicit PrefsManager(AppPrefs prefs);

  const AppPrefs& prefs() const { return prefs_; }
  std::uint64_t revision() const { return revision_; }
  bool dirty() const { return dirty_; }

  // When dirty: the record replaces prefs.json's in the set, which is marked
  // dirty, and the manager is clean again.
  void store_into(AllConfigs& configs);

  // Onboarding: "node_graph", "laser_setup", "shape_3d", "effects",
  // "library", "timeline"; other ids change nothing.
  void set_has_seen_tour(std::string_view tour_id);
  // Adds or removes the id; true when the set changed.
  bool set_tour_finished(std::string_view tour_id, bool finished);
  // Clears the tour's seen flag and its finished entry.
  void reset_tour(std::string_view tour_id);
  void mark_assign_output_hint_seen();
  void mark_missing_laser_hint_seen();
  void mark_modulation_drag_hint_seen();
  void mark_laser_receiver_hint_seen();
  void mark_preview_intro_seen();
  // The four hint flags back to false (not the preview intro).
  void reset_hints();
  // One hint back to unseen: "assign_output", "missing_laser",
  // "modulation_drag", "laser_receiver"; other names change nothing.
  void unsee_hint(std::string_view hint);

  // Layout.
  std::optional<DetachedWindowPrefs> detached_window(std::string_view key) const;
  void set_detached_window(std::string_view key, const DetachedWindowPrefs& window);
  void set_show_clip_deck(bool show);
  void toggle_clip_deck();
  void set_focus_companions(const engine::config_file::FocusCompanions& companions);

  // Most recent first, without repeats, at most 10.
  void push_recent_text_font(std::string_view name);
  void set_recent_text_fonts(std::vector<std::string> fonts);

  // Switches product analytics for the run; switching on with a pending
  // first launch sends that event once.
  void set_analytics_enabled(bool enabled);
  void set_crash_diagnostics_enabled(bool enabled);
  // Choosing a device marks audio input as used in this run.
  void set_audio_input_device(std::optional<std::string> device);
  // `freewheel_ms` is limited to 2000 before comparing.
  void set_ltc(engine::config_file::LtcPrefs ltc);

  void set_fps(std::uint32_t fps);  // callers keep it within 5 to 144
  void set_auto_check_updates(bool check);
  void set_clip_thumbnail_size(engine::config_file::ClipThumbnailSize size);
  void set_show_multi_laser_controls(bool show);
  void set_timecode_source(engine::TimecodeSource source);
  void set_timeline_follow(const engine::config_file::TimelineFollow& follow);
  void set_show_timeline_automation_panel(bool show);
  void set_timeline_audio_track_expanded(bool expanded);
  void set_timeline_waveform_style(engine::config_file::WaveformStyle style);
  void set_timeline_sections_hidden(bool hidden);
  void set_timeline_audio_analysis_off(bool off);
  void set_dmx(const engine::config_file::DmxPrefs& dmx);
  void set_ponk(const engine::config_file::PonkPrefs& ponk);
  void set_last_project_path(const std::optional<std::filesystem::path>& path);
  void set_dismissed_update_version(std::optional<std::string> version);
  // Accepting a version clears a stored `agreement_version`.
  void set_accepted_agreement_version(std::optional<std::string> version);
  void dismiss_avb_projection_map_warning();

  void set_web_api_enabled(bool enabled);
  void set_web_api_port(std::uint16_t port);
  void set_web_api_allow_lan(bool allow);
  void add_paired_device(engine::config_file::PairedDevice device);
  // The device with this token digest was seen at `unix_seconds`.
  void touch_paired_device(std::string_view token_sha256_hex, std::uint64_t unix_seconds);
  // True when a device was removed.
  bool remove_paired_device(std::string_view token_sha256_hex);
  void clear_paired_devices();

  void set_enabled_dac_types(engine::config_file::EnabledDacTypes types);
  void set_preview(const engine::config_file::PreviewPrefs& preview);
  void set_audio_channel_configs(std::vector<engine::config_file::AudioChannelConfig> configs);

 private:
  // A published preference changed.
  void changed() {
    dirty_ = true;
    ++revision_;
  }
  template <class T, class U>
  void compare_and_store(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    changed();
  }
  template <class T, class U>
  void replace(T& field, U&& value) {
    field = std::forward<U>(value);
    changed();
  }
  // Onboarding and layout state: saved, but not a published change.
  template <class T, class U>
  void set_flag(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    dirty_ = true;
  }

  AppPrefs prefs_;
  std::uint64_t revision_ = 0;
  bool dirty_ = false;
};

}  // namespace quorvexia::app
