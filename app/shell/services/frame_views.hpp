// The views and handlers the frame calls that come with their own work: the
// node-graph editor's focus, the keyboard shortcuts, the automation overlay,
// the modal layer, the palette, the learn windows, the record window and its
// loop analysis, the beam view and the video texture. The frame calls them in
// its fixed order; this base draws nothing and asks for nothing, so the
// window runs with each of them until its view arrives.
//
// What a view wants of the show it returns; the frame sends it.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "app/control_learn/control_learn_manager.hpp"

namespace quorvexia::runtime {
struct PipelineState;
struct PipelineCommand;
}  // namespace quorvexia::runtime

namespace quorvexia::app::ui {
struct PreviewOutput;
namespace toolkit {
class Ui;
}
}  // namespace quorvexia::app::ui

namespace quorvexia::app {

class PreviewApp;

class FrameViews {
 public:
  using Ui = ui::toolkit::Ui;
  using State = runtime::PipelineState;
  using Commands = std::vector<runtime::PipelineCommand>;

  virtual ~FrameViews() = default;

  // Files handed to the window, from another instance ("Linux") or dropped
  // on it ("window drop"), all of one frame's in one call.
  virtual void open_files(PreviewApp&, std::span<const std::filesystem::path>, std::string_view origin) {
    (void)origin;
  }
  // The node-graph editor took the Tab key: its keyboard focus moves on.
  virtual void node_graph_tab(Ui&) {}
  virtual void keyboard_shortcuts(PreviewApp&, Ui&, const State&, Commands&) {}
  // Stores what the automation overlay draws for the selected clip under
  // "param_automation_overlay", or clears it.
  virtual void automation_overlay(Ui&, const State&) {}
  // The modal layer with the UI state, the server's status, the
  // preferences, the terms prompt and the project manager; its actions are
  // carried out here.
  virtual void modals(PreviewApp&, Ui&, const State&, Commands&) {}
  // The "Palette" window; `open` is written back.
  virtual void palette_window(PreviewApp&, Ui&, const State&, bool& open) { (void)open; }
  // The learn windows, each while its learn mode is on: the mapping lists
  // they changed, sent to the show in the order returned.
  virtual std::vector<ControlLearnCommand> midi_learn_window(PreviewApp&, Ui&, const State&) { return {}; }
  virtual std::vector<ControlLearnCommand> osc_learn_window(PreviewApp&, Ui&, const State&) { return {}; }
  // Loop analysis of the selected clip while stop after loop is on.
  virtual void loop_analysis(PreviewApp&, const State&) {}
  // The record window and its actions, while it is open.
  virtual void record_window(PreviewApp&, Ui&, const State&, Commands&) {}
  // The beam view takes the worker's newest output while it is visible.
  virtual void beam_view_input(const ui::PreviewOutput&) {}
  // The video input texture and the preview manager's newest frame.
  virtual void video_texture(Ui&, const State&) {}
  // The beam view's window, while it is visible.
  virtual void beam_view_window(PreviewApp&, Ui&, const State&, Commands&) {}
};

}  // namespace quorvexia::app
