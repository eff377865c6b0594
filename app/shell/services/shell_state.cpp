#include "app/shell/services/shell_state.hpp"

#include <algorithm>

#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app {

namespace {
template <class E, std::size_t N>
std::optional<E> from_wire(std::string_view wire, const std::array<E, N>& all) {
  for (E e : all)
    if (wire_name(e) == wire) return e;
  return std::nullopt;
}
}  // namespace

std::string_view wire_name(ModalKind kind) {
  switch (kind) {
    case ModalKind::Settings: return "settings";
    case ModalKind::OutputSettings: return "output_settings";
    case ModalKind::ReportIssue: return "report_issue";
    case ModalKind::Feedback: return "feedback";
    case ModalKind::EditEffect: return "edit_effect";
  }
  return "settings";
}
std::optional<ModalKind> modal_from(std::string_view wire) {
  return from_wire(wire, std::array{ModalKind::Settings, ModalKind::OutputSettings, ModalKind::ReportIssue,
                                    ModalKind::Feedback, ModalKind::EditEffect});
}

std::string_view wire_name(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::General: return "general";
    case SettingsTab::Timecode: return "timecode";
    case SettingsTab::Osc: return "osc";
    case SettingsTab::Dmx: return "dmx";
    case SettingsTab::Midi: return "midi";
    case SettingsTab::Remote: return "remote";
    case SettingsTab::About: return "about";
  }
  return "general";
}
std::optional<SettingsTab> settings_tab_from(std::string_view wire) {
  return from_wire(wire, std::array{SettingsTab::General, SettingsTab::Timecode, SettingsTab::Osc, SettingsTab::Dmx,
                                    SettingsTab::Midi, SettingsTab::Remote, SettingsTab::About});
}

std::string_view wire_name(LaserTab tab) { return tab == LaserTab::Settings ? "settings" : "projection_map"; }
std::optional<LaserTab> laser_tab_from(std::string_view wire) {
  return from_wire(wire, std::array{LaserTab::Settings, LaserTab::ProjectionMap});
}

void ProjectManager::intake(const runtime::PipelineState& state) {
  unsaved = state.project.project_revision != state.project.saved_revision;
  if (!seen_project || state.project.project_generation != last_project_generation) {
    seen_project = true;
    last_project_generation = state.project.project_generation;
  }
}

void ClipEditSync::poll_receipts(const runtime::PipelineState& state, toolkit::TimePoint, bool) {
  seen_undo_count = state.undo_steps_applied;
}

void DetachedState::open_at(const std::optional<engine::config_file::DetachedWindowState>& stored,
                            std::array<float, 2> screen) {
  open = true;
  if (!stored) return;
  size = stored->inner_size;
  manual_height = stored->manual_height;
  position = stored->outer_pos;
  if (position) {
    // A window that would lie off the screen comes back into view.
    const std::array<float, 2> extent = size.value_or(std::array<float, 2>{0, 0});
    for (int i = 0; i < 2; ++i) {
      const float max = std::max(0.0f, screen[i] - extent[i]);
      (*position)[i] = std::clamp((*position)[i], 0.0f, max);
    }
  }
}

}  // namespace quorvexia::app
