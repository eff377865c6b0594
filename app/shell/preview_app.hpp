// PreviewApp: the one object behind the window. It owns the link to the
// show thread, the configuration files and preferences, every GUI-side
// manager and worker and the state of the views. The window shell builds
// it once the window and its GL context exist (`launch`), calls `update`
// for every frame it draws, and releases it when the window has closed;
// the release saves what must be saved and stops the show last of all.
//
// Thread ownership: the GUI thread only. It never waits for another
// thread: the show's state is polled, commands and worker requests are
// queued, worker answers are taken without waiting.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/control_learn/control_learn_manager.hpp"
#include "app/host/show_link.hpp"
#include "app/host/web_api_host.hpp"
#include "app/library/library.hpp"
#include "app/persistence/config_persistence.hpp"
#include "app/prefs/all_configs.hpp"
#include "app/prefs/prefs_manager.hpp"
#include "app/shell/rendering/active_area.hpp"
#include "app/shell/services/agreement.hpp"
#include "app/shell/services/frame_views.hpp"
#include "app/shell/services/shell_state.hpp"
#include "app/shell/services/workers.hpp"
#include "app/shell/web_api.hpp"
#include "app/ui/floating_sidebar/readout.hpp"
#include "app/ui/toolkit/core/clock.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::app::ui {
class PreviewWorker;
namespace toolkit {
class CallbackResources;
}
}  // namespace quorvexia::app::ui

namespace quorvexia::runtime {
struct PipelineConfig;
struct PipelineCommand;
}

namespace quorvexia::app {

// What the window's creator hands to `launch`.
struct LaunchArgs {
  std::unique_ptr<WebApiHost> web_api;
  std::vector<std::filesystem::path> paths;
  std::optional<std::uint64_t> timeout;  // whole seconds
  std::optional<runtime::dac::VirtualDacConfig> virtual_dacs;
  bool uncapped_fps = false;
  bool force_toolkit_menu = false;
  bool skip_online_checks = false;
};

// What the application takes from outside; the program's defaults serve
// the window, tests replace them.
struct ShellSeams {
  // Starts the show thread with its configuration.
  std::function<std::unique_ptr<ShowLink>(runtime::PipelineConfig)> start_show;
  // The clock frames are measured and deadlines kept with.
  std::function<toolkit::TimePoint()> clock;
  // The data directory (the graphics-launch marker); none: the program's.
  std::optional<std::filesystem::path> data_dir;
  // The screen a detached window is kept on (width, height).
  std::array<float, 2> screen{1920.0f, 1080.0f};
  // The pause at shut-down that lets the usage events leave.
  std::chrono::milliseconds closing_pause{200};
  AgreementManager::Check agreement_check;
  // The views that come with their own work; none: the base, which draws
  // nothing.
  std::unique_ptr<FrameViews> views;
  // The renderer's resources for GPU paint callbacks; none without GPU
  // drawing (the harness).
  toolkit::CallbackResources* gpu_resources = nullptr;
};

// The undo or notification toast.
struct ActionToast {
  struct Undo {};
  struct UseBeatGrid {
    std::uint8_t source = 0;  // 0 none, 1 MIDI clock, 2 Link
    std::uint64_t audio_clip_id = 0;
  };
  std::string message;
  toolkit::TimePoint started{};
  toolkit::Duration duration{};
  std::optional<std::variant<Undo, UseBeatGrid>> action;
  bool emphasised = false;
};

// What the timeline tour checks of the window and the show.
struct TimelineTourWorkspace {
  double frame_rate = 24.0;  // 24, 25, 29.97 or 30
  std::size_t marker_count = 0;
  std::size_t audio_clip_count = 0;
  std::size_t timeline_clip_count = 0;
  // The practice song's first marked beat, snapped to its beat grid.
  std::optional<std::uint64_t> snapped_beat_frame;
  std::vector<std::uint64_t> practice_clip_ids;
  bool practice_clips_placed = false;
  std::uint64_t timeline_length = 0;
  bool on_timeline_tab = false;
  bool playing = false;
  bool caller_flag = false;
};

// A main-window region drawn in the last frame.
struct PanelRegion {
  std::string name;
  toolkit::Rect rect;
};

// The closing summary.
struct ClosingSummary {
  std::uint64_t uptime_secs = 0;
  std::uint32_t clip_count = 0;
  std::uint32_t layer_count = 0;
  std::uint32_t laser_count = 0;
  std::uint32_t dac_count = 0;
  std::uint32_t output_group_count = 0;
  std::uint32_t modulator_count = 0;
};
ClosingSummary closing_summary(const runtime::PipelineState& state, std::uint64_t uptime_secs);

// "120 BPM" within 0.005 of a whole number, else "120.25 BPM".
std::string tempo_label(double bpm);

class PreviewApp {
 public:
  // The side of an output preview window, in points.
  static constexpr float kOutputPreviewSide = 200.0f;
  // A frame this long or longer (whole milliseconds over 20) is logged.
  static constexpr std::int64_t kSlowFrameMs = 20;
  static constexpr auto kToastFade = std::chrono::milliseconds(400);
  static constexpr const char* kMarkerFile = "graphics-launch.marker";

  static std::unique_ptr<PreviewApp> launch(AllConfigsLoadResult loaded, LaunchArgs args, ShellSeams seams = {});
  // The release step: reports the closing, saves the layout and every
  // configuration file under the shut-down watchdog, then stops the show
  // and the workers.
  ~PreviewApp();
  PreviewApp(const PreviewApp&) = delete;
  PreviewApp& operator=(const PreviewApp&) = delete;

  // One frame.
  void update(toolkit::Ui& ui);

  void poll_web_api(toolkit::Ui& ui, const runtime::PipelineState& state);
  void poll_async_results(toolkit::Ui& ui, const runtime::PipelineState& state);

  // The one way to change the open modal.
  void open_modal(std::optional<ModalKind> kind);
  void exit_wizard_or_clear_test_modes();
  bool beam_view_visible() const;
  void toggle_detached_panel(const DetachedPanelSpec& spec);
  void toggle_preview_focus(toolkit::Ui& ui, bool has_selected_clip);
  // Whether preview focus is in effect with this snapshot.
  bool preview_focus_in_effect(const runtime::PipelineState& state) const;
  void show_toast(std::string message, toolkit::Duration duration, std::optional<std::variant<ActionToast::Undo, ActionToast::UseBeatGrid>> action,
                  bool emphasised);
  // The effects tour's card at `anchor`, while onboarding tours are on.
  void show_effects_tour(toolkit::Ui& ui, const runtime::PipelineState& state, toolkit::Vec2 anchor);
  // The facts the timeline tour checks.
  TimelineTourWorkspace timeline_tour_workspace(const runtime::PipelineState& state, bool caller_flag) const;
  // The `edit_effect` modal's body: registers the modal card for the pass;
  // the effect graph editor's pipeline commands go to `commands`.
  void effect_editor_modal_body(toolkit::Ui& ui, std::vector<runtime::PipelineCommand>& commands);
  // The armed-quit confirmation's answer.
  void answer_armed_quit(bool quit);
  // The UI snapshot of the window as it stands.
  UiSnapshot ui_snapshot(toolkit::Ui& ui, const runtime::PipelineState& state) const;

  // ---- owned, released in this order after the release step ----------------
  std::unique_ptr<ShowLink> pipeline;
  std::unique_ptr<ui::PreviewWorker> preview_worker;
  UiState ui_state;
  std::unique_ptr<ThumbnailWorker> thumbnails;
  AllConfigs configs;
  std::vector<ConfigLoadError> config_load_errors;
  std::unique_ptr<PrefsManager> prefs;
  std::unique_ptr<AgreementManager> agreement;
  std::unique_ptr<ControlLearnManager> control_learn;
  RecordingManager recording;
  ProjectManager project_manager;
  std::unique_ptr<library::Library> library;
  std::unique_ptr<UpdaterHandle> updater;
  std::unique_ptr<WebApiHost> web_api;
  UiBridge bridge;
  DetachedWindows detached;
  std::unique_ptr<FeedbackManager> feedback;
  ClipEditSync clip_edit_sync;
  std::optional<ActionToast> undo_toast;
  std::vector<PanelRegion> panel_regions;
  std::unique_ptr<ConfigPersistence> persistence;

  // ---- carried from frame to frame ------------------------------------------
  bool theme_applied = false;
  bool graphics_marker_cleared = false;
  std::optional<toolkit::TimePoint> auto_close_at;
  toolkit::TimePoint launched_at{};
  std::array<double, 2> last_frame_us{0, 0};
  std::optional<std::string> startup_error_message;
  std::optional<std::string> startup_legacy_path;
  bool offer_crash_reports = false;
  bool close_approved = false;
  bool armed_quit_prompt = false;
  bool uncapped_fps = false;
  bool force_toolkit_menu = false;
  std::uint64_t seen_tempo_sync = 0;
  std::uint64_t seen_grid_suggestion = 0;
  // The terms version the modal layer is asked to show.
  std::optional<std::string> agreement_prompt;
  // Project edits sent so far (compared with the count at the last save).
  std::uint64_t project_edits_sent = 0;
  ShellSeams seams;
  // What the views returned in this frame, sent before the frame ends; kept
  // between frames so that a steady frame allocates nothing.
  std::vector<runtime::PipelineCommand> view_commands;
  std::unordered_map<std::uint32_t, float> preview_window_sizes;
  // The main preview's rate readout and the rate measured from the frames
  // the preview is drawn in.
  ui::floating_sidebar::FpsMonitor preview_fps;
  ui::floating_sidebar::PreviewRateMeter preview_rate;

 private:
  PreviewApp() = default;
  // The close decisions; true when the frame ends here.
  bool decide_close(toolkit::Ui& ui, const runtime::PipelineState& state, bool close_requested);
  void poll_screenshots(toolkit::Ui& ui);
  void answer_ui_request(toolkit::Ui& ui, const runtime::PipelineState& state, UiRequest request);
  void apply_event(const WebApiEvent& event);
  void poll_recording(toolkit::Ui& ui, const runtime::PipelineState& state);
  void handle_opened_files(const std::vector<std::filesystem::path>& files, std::string_view origin);
  void render_panels(toolkit::Ui& ui, const runtime::PipelineState& state);
  // The open output preview windows; their squares' sides in pixels go to
  // the preview worker's next input.
  void show_output_previews(toolkit::Ui& ui);
  void send_view_commands();
  void send_learn_changes(std::vector<ControlLearnCommand> changes);
  void draw_undo_toast(toolkit::Ui& ui);
  void persist(const runtime::PipelineState& state);
  void release();
  toolkit::TimePoint now() const { return seams.clock(); }
  FrameViews& views() { return *seams.views; }
};

}  // namespace quorvexia::app
