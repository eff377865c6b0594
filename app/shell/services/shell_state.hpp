// The GUI-side managers and view state the shell's frame reads and changes.
// Each holds what the shell needs of it now; the views and handlers that
// fill in the rest come with their own work.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/shell/rendering/active_area.hpp"
#include "app/ui/toolkit/core/clock.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include <vector>
#include "engine/config_file/app_prefs.hpp"

namespace quorvexia::runtime {
struct PipelineState;
}

namespace quorvexia::app {

// A dialog the modal layer drew in a pass: its title and its area.
struct AnnouncedDialog {
  std::optional<std::string> title;
  toolkit::Id area;
};

// The modal layer's bookkeeping in widget memory: whether a modal was drawn
// and the dialogs it drew, in this pass and in the previous one (rolled over
// at the start of every frame).
namespace modal_keys {
inline constexpr std::string_view kShownThisPass = "quorvexia_modal_shown_this_pass";
inline constexpr std::string_view kShownPreviousPass = "quorvexia_modal_shown_previous_pass";
inline constexpr std::string_view kCardsThisPass = "quorvexia_modal_cards_this_pass";
inline constexpr std::string_view kCardsPreviousPass = "quorvexia_modal_cards_previous_pass";
}  // namespace modal_keys

// The open modal dialog.
enum class ModalKind : std::uint8_t { Settings, OutputSettings, ReportIssue, Feedback, EditEffect };
// "settings", "output_settings", "report_issue", "feedback", "edit_effect".
std::string_view wire_name(ModalKind kind);
std::optional<ModalKind> modal_from(std::string_view wire);

enum class SettingsTab : std::uint8_t { General, Timecode, Osc, Dmx, Midi, Remote, About };
std::string_view wire_name(SettingsTab tab);
std::optional<SettingsTab> settings_tab_from(std::string_view wire);

enum class LaserTab : std::uint8_t { Settings, ProjectionMap };
std::string_view wire_name(LaserTab tab);
std::optional<LaserTab> laser_tab_from(std::string_view wire);

// The feedback and report-issue form.
struct FeedbackForm {
  enum class Status : std::uint8_t { Submitted, Error };
  std::string message;
  std::string contact;
  bool include_logs = false;
  bool include_project = false;
  bool general = false;
  std::optional<Status> status;
  std::string status_message;
};

// The open effect editor (the FX graph editor's state comes with it).
struct ActiveFxGraphEditor {
  std::uint32_t output_group_id = 0;
  std::size_t effect_index = 0;
  std::string effect_name;
  std::string title;
  std::string search_text;
  std::string rename_text;
  std::uint64_t defaults_synced = 0;  // counts re-syncs from the show's graph
};

// Persistent state of the views.
struct UiState {
  WorkspaceTab workspace_tab = WorkspaceTab::Library;
  std::optional<ModalKind> modal;
  SettingsTab settings_tab = SettingsTab::General;
  // The output settings view's selection.
  std::optional<std::uint32_t> selected_laser;
  std::optional<std::uint32_t> selected_output_group;
  LaserTab laser_tab = LaserTab::Settings;
  bool preview_focus = false;
  bool palette_open = false;
  bool record_window_open = false;
  toolkit::TimePoint record_window_opened_at{};
  bool show_assign_output_hint = false;
  // Output preview windows open, by output group id.
  std::set<std::uint32_t> output_previews;
  FeedbackForm feedback;
  std::optional<ActiveFxGraphEditor> fx_editor;
  // The clip editor's active layer (a layer id of the selected clip).
  std::optional<std::uint64_t> active_layer;
  // The clip deck's selection.
  std::set<std::uint64_t> deck_selection;
  // The timeline view's width-known flag.
  bool timeline_width_known = false;
  // The beam view was drawn inside the right panel in this frame.
  bool beam_view_inline = false;
  // Counts resets of the draw editor's transient editing state.
  std::uint64_t draw_editor_resets = 0;
  // Test patterns and the laser-profile wizard's settings to restore.
  std::vector<std::uint32_t> wizard_lasers;
};

// Recording settings and state.
struct RecordingManager {
  // The id of the last recording started (0: none yet).
  std::uint64_t counter = 0;
  std::uint64_t frames_high_water = 0;
  std::uint64_t last_seen_event = 0;
  // The newest event handed back to the show as consumed.
  std::uint64_t acknowledged = 0;
  bool recording = false;
  std::optional<std::uint64_t> clip_id;
  std::optional<toolkit::TimePoint> started_at;
  std::optional<std::string> last_error;
  bool stop_after_loop = false;

  // The loop analysis's notice about the loop it fixed: its ends snapped
  // together, or too far apart to join. It lives for kLoopFixNoticeLife.
  struct LoopFixNotice {
    enum class Kind : std::uint8_t { Snapped, TooFarApart };
    Kind kind = Kind::Snapped;
    toolkit::TimePoint set_at{};
    std::uint64_t clip_id = 0;
  };
  static constexpr std::chrono::seconds kLoopFixNoticeLife{3};
  std::optional<LoopFixNotice> loop_fix_notice;

  void start(std::uint64_t id, std::uint64_t clip, toolkit::TimePoint now) {
    counter = id;
    frames_high_water = 0;
    recording = true;
    clip_id = clip;
    started_at = now;
  }
  void reset_record_state() {
    recording = false;
    clip_id.reset();
    started_at.reset();
  }
};

// The clip deck's drag of clips across its columns, kept in widget memory
// under kClipColumnsDragKey while the primary button is held.
struct ClipColumnsDrag {
  std::vector<std::uint64_t> clip_ids;
  std::optional<std::uint64_t> from_column;
  bool empty() const { return clip_ids.empty(); }
};
inline constexpr std::string_view kClipColumnsDragKey = "clip_columns_global_drag";

// The output-group panel's rectangle, stored by the panel when it is drawn.
inline constexpr std::string_view kOutputGroupPanelRectKey = "output_group_panel_rect";

// What the project manager does when the unsaved-changes prompt is answered.
enum class PendingProjectStep : std::uint8_t { New, Open, OpenPath, Quit };

// The project's save bookkeeping and the close-request state.
struct ProjectManager {
  bool unsaved = false;
  std::uint64_t edits_at_last_save = 0;
  bool prompt_open = false;
  std::optional<PendingProjectStep> pending;
  bool discard_approved = false;
  std::uint64_t last_project_generation = 0;
  bool seen_project = false;

  // The snapshot's unsaved flag and edit count at the last save.
  void intake(const runtime::PipelineState& state);
  // Opens the unsaved-changes prompt for `step`.
  void ask_unsaved(PendingProjectStep step) {
    pending = step;
    prompt_open = true;
  }
  // The prompt's answers.
  void close_without_saving() {
    prompt_open = false;
    discard_approved = true;
  }
  void cancel_prompt() {
    prompt_open = false;
    pending.reset();
  }
};

// The clip editor's sync with the show: the undo count it last saw.
struct ClipEditSync {
  std::uint64_t seen_undo_count = 0;
  void poll_receipts(const runtime::PipelineState& state, toolkit::TimePoint now, bool dragging);
};

// A detached panel's window: its open flag and geometry as last seen.
struct DetachedState {
  bool open = false;
  std::optional<std::array<float, 2>> position;
  std::optional<std::array<float, 2>> size;
  bool manual_height = false;
  // Opens at the stored geometry, moved back into `screen` (width, height)
  // when it would lie off it.
  void open_at(const std::optional<engine::config_file::DetachedWindowState>& stored, std::array<float, 2> screen);
  void close() { open = false; }
};

struct DetachedWindows {
  std::map<std::string, DetachedState, std::less<>> windows;
  DetachedState& state_mut(std::string_view panel) {
    auto it = windows.find(panel);
    if (it == windows.end()) it = windows.emplace(std::string(panel), DetachedState{}).first;
    return it->second;
  }
  bool is_open(std::string_view panel) const {
    auto it = windows.find(panel);
    return it != windows.end() && it->second.open;
  }
};

// A panel that can be popped out into a window of its own.
struct DetachedPanelSpec {
  std::string_view name;
  std::string_view title;
  std::array<float, 2> default_size;
  std::array<float, 2> min_size;
};
inline constexpr DetachedPanelSpec kOutputGroupsPanel{"output_groups", "Output Groups", {340, 560}, {264, 160}};
inline constexpr DetachedPanelSpec kBeamViewPanel{"beam_view", "3D Beam View", {800, 600}, {480, 360}};

}  // namespace quorvexia::app
