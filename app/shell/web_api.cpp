// Web-API servicing on the GUI thread: the admin socket and host requests,
// screenshots, the UI snapshot and its changes, and the events routes
// raise, in that order, once per frame.

#include "app/shell/web_api.hpp"

#include <thread>

#include "app/shell/preview_app.hpp"
#include "app/shell/screenshot/encode.hpp"
#include "app/shell/ui_json.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/web_api/requests.hpp"
#include "app/web_api/server.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& web_api_logger() {
  static const auto& l = engine::log::get("quorvexia::app::web_api");
  return l;
}

const engine::log::Logger& web_focus_logger() {
  static const auto& l = engine::log::get("quorvexia::app::preview_focus");
  return l;
}

runtime::ControlError error(runtime::ErrorCode code, std::string message) {
  return runtime::ControlError{code, std::move(message)};
}

// The capture's own thread: scale, encode, answer, then free the encoder.
void encode_and_reply(std::shared_ptr<const toolkit::Image> image, std::optional<float> scale,
                      OneShot<PngResult> reply, std::shared_ptr<std::atomic<bool>> busy) {
  std::thread([image = std::move(image), scale, reply = std::move(reply), busy = std::move(busy)]() mutable {
    // The capture is RGBA8 already, rows top to bottom.
    const auto [w, h] = screenshot::target_size(image->width, image->height, scale);
    auto png = (w == image->width && h == image->height)
                   ? screenshot::encode_png(*image)
                   : screenshot::encode_png(screenshot::resize_lanczos3(*image, w, h));
    if (png.empty()) {
      std::move(reply).send(std::unexpected(error(runtime::ErrorCode::NotAvailable, "screenshot could not be encoded")));
    } else {
      std::move(reply).send(std::move(png));
    }
    busy->store(false);
  }).detach();
}

std::string flags_debug(const ResetOnboardingFlags& f) {
  return fmt::format(
      "ResetOnboardingFlags {{ welcome: {}, agreement: {}, assign_output_hint: {}, missing_laser_hint: {}, "
      "modulation_drag_hint: {}, laser_receiver_hint: {}, node_graph_tour: {}, laser_setup_tour: {}, "
      "shape_3d_tour: {}, effects_tour: {}, library_tour: {}, timeline_tour: {} }}",
      f.welcome, f.agreement, f.assign_output_hint, f.missing_laser_hint, f.modulation_drag_hint, f.laser_receiver_hint,
      f.node_graph_tour, f.laser_setup_tour, f.shape_3d_tour, f.effects_tour, f.library_tour, f.timeline_tour);
}

}  // namespace

UiBridge::UiBridge()
    : UiBridge(engine::make_channel<ScreenshotRequest>(kScreenshotQueue), engine::make_channel<UiRequest>(kUiQueue),
               engine::make_channel<WebApiEvent>()) {}

UiBridge::UiBridge(std::pair<engine::Sender<ScreenshotRequest>, engine::Receiver<ScreenshotRequest>> s,
                   std::pair<engine::Sender<UiRequest>, engine::Receiver<UiRequest>> u,
                   std::pair<engine::Sender<WebApiEvent>, engine::Receiver<WebApiEvent>> e)
    : screenshots(std::move(s.second)),
      ui(std::move(u.second)),
      events(std::move(e.second)),
      senders_{std::move(s.first), std::move(u.first), std::move(e.first)} {}

void PreviewApp::poll_web_api(toolkit::Ui& ui, const runtime::PipelineState& state) {
  // 1. The durations travel with the UI snapshot (perf).
  // 2, 3.
  std::vector<WebApiEvent> events;
  if (web_api) {
    web_api->poll_admin(*prefs, configs.prefs);
    for (const BridgeUiAction& action : web_api->poll(*pipeline, state, *prefs, *control_learn, library.get())) {
      if (const auto* reset = std::get_if<ResetOnboardingAction>(&action)) events.emplace_back(ResetOnboarding{reset->flags});
    }
  }
  while (auto event = bridge.events.try_receive()) events.push_back(std::move(*event));
  // 4.
  poll_screenshots(ui);
  // 5. The server's questions come as JSON and are answered as JSON.
  while (auto request = bridge.ui.try_receive()) answer_ui_request(ui, state, std::move(*request));
  if (auto* queue = web_api ? &web_api->server().ui_requests() : nullptr; queue && *queue) {
    while (auto request = (*queue)->try_recv()) {
      OneShot<UiResult> reply([sender = std::move(request->reply)](UiResult result) mutable {
        sender.send(result ? web_api::JsonResult(ui_snapshot_json(*result))
                           : web_api::JsonResult(std::unexpected(std::move(result.error()))));
      });
      std::optional<UiUpdate> update;
      if (request->update) {
        auto parsed = parse_ui_update(*request->update);
        if (!parsed) {
          std::move(reply).send(std::unexpected(error(runtime::ErrorCode::BadRequest, std::move(parsed.error()))));
          continue;
        }
        update = std::move(*parsed);
      }
      answer_ui_request(ui, state, UiRequest{std::move(update), std::move(reply)});
    }
  }
  // 6.
  for (const auto& event : events) apply_event(event);
}

void PreviewApp::poll_screenshots(toolkit::Ui& ui) {
  const auto take = [&](std::optional<float> scale, OneShot<PngResult> reply) {
    if (bridge.pending || bridge.encoder_busy->load()) {
      std::move(reply).send(
          std::unexpected(error(runtime::ErrorCode::ServerBusy, "a screenshot capture is already in flight")));
      return;
    }
    ui.viewport().screenshot = true;
    ui.request_repaint();
    bridge.pending.emplace(UiBridge::PendingScreenshot{scale, now(), std::move(reply)});
  };
  while (auto request = bridge.screenshots.try_receive()) take(request->scale, std::move(request->reply));
  if (auto* queue = web_api ? &web_api->server().screenshots() : nullptr; queue && *queue) {
    while (auto request = (*queue)->try_recv()) {
      take(request->scale, OneShot<PngResult>([sender = std::move(request->reply)](PngResult png) mutable {
             sender.send(std::move(png));
           }));
    }
  }
  if (!bridge.pending) return;
  ui.request_repaint_after(UiBridge::kCaptureRepaint);
  if (now() - bridge.pending->requested_at > UiBridge::kScreenshotWait) {
    auto pending = std::move(*bridge.pending);
    bridge.pending.reset();
    std::move(pending.reply)
        .send(std::unexpected(error(runtime::ErrorCode::SettlementTimeout, "screenshot did not arrive in time")));
    return;
  }
  for (const auto& event : ui.input().events()) {
    const auto* shot = std::get_if<toolkit::ScreenshotEvent>(&event);
    if (!shot || !shot->image) continue;
    auto pending = std::move(*bridge.pending);
    bridge.pending.reset();
    bridge.encoder_busy->store(true);
    encode_and_reply(shot->image, pending.scale, std::move(pending.reply), bridge.encoder_busy);
    return;
  }
}

void PreviewApp::answer_ui_request(toolkit::Ui& ui, const runtime::PipelineState& state, UiRequest request) {
  if (request.update) {
    const UiUpdate& u = *request.update;
    const std::optional<ModalKind> modal_after = u.modal ? *u.modal : ui_state.modal;
    const auto refuse = [&](std::string message) {
      std::move(request).respond(std::unexpected(error(runtime::ErrorCode::BadRequest, std::move(message))));
    };
    const bool blocking = !config_load_errors.empty() || agreement->acceptance_required();
    if (u.modal && *u.modal && blocking) return refuse("a blocking dialog is open; see blocking_dialogs");
    if (u.settings_tab && modal_after != ModalKind::Settings) return refuse("settings_tab needs the settings modal");
    if (u.laser_tab && (modal_after != ModalKind::OutputSettings || !ui_state.selected_laser))
      return refuse("laser_tab needs output settings with a laser selected");
    if (u.preview_focus == true && u.workspace_tab && *u.workspace_tab != WorkspaceTab::ClipEditor)
      return refuse("preview_focus shows the clip editor");
    if (u.preview_focus == true) {
      const auto* clip = state.selected_clip();
      bool graph_layer = false;
      if (clip && ui_state.active_layer) {
        for (const auto& layer : clip->layers)
          if (layer.id == *ui_state.active_layer) graph_layer = layer.content.layer_type() == engine::clip::LayerType::NodeGraph;
      }
      if (!clip || graph_layer) return refuse("preview_focus needs an open clip on a layer that supports it");
    }
    if (u.workspace_tab) {
      ui_state.workspace_tab = *u.workspace_tab;
      // The timeline takes its current width as the new reference.
      if (*u.workspace_tab == WorkspaceTab::Timeline) ui_state.timeline_width_known = false;
      active_area::set(ui, ActiveArea::Workspace);
    }
    if (u.modal) {
      if (*u.modal == ModalKind::ReportIssue || *u.modal == ModalKind::Feedback) ui_state.feedback = FeedbackForm{};
      open_modal(*u.modal);
    }
    if (u.settings_tab) ui_state.settings_tab = *u.settings_tab;
    if (u.laser_tab) ui_state.laser_tab = *u.laser_tab;
    if (u.clip_deck_visible) prefs->set_show_clip_deck(*u.clip_deck_visible);
    if (u.preview_focus) {
      if (*u.preview_focus) ui_state.workspace_tab = WorkspaceTab::ClipEditor;
      ui_state.preview_focus = *u.preview_focus;
      web_focus_logger().info("Preview focus: {}", *u.preview_focus);
    }
    ui.request_repaint();
  }
  std::move(request).respond(ui_snapshot(ui, state));
}

void PreviewApp::apply_event(const WebApiEvent& event) {
  const auto& flags = std::get<ResetOnboarding>(event).flags;
  web_api_logger().info("ResetOnboarding received via web API: {}", flags_debug(flags));
  if (flags.agreement) agreement->reset();
  const AppPrefs& p = prefs->prefs();
  if (flags.assign_output_hint && p.has_seen_assign_output_hint) prefs->unsee_hint("assign_output");
  if (flags.missing_laser_hint && p.has_seen_missing_laser_hint) prefs->unsee_hint("missing_laser");
  if (flags.modulation_drag_hint && p.has_seen_modulation_drag_hint) prefs->unsee_hint("modulation_drag");
  if (flags.laser_receiver_hint && p.has_seen_laser_receiver_hint) prefs->unsee_hint("laser_receiver");
  const std::pair<bool, std::string_view> tours[] = {
      {flags.node_graph_tour, "node_graph"}, {flags.laser_setup_tour, "laser_setup"},
      {flags.shape_3d_tour, "shape_3d"},     {flags.effects_tour, "effects"},
      {flags.library_tour, "library"},       {flags.timeline_tour, "timeline"},
  };
  for (const auto& [set, id] : tours)
    if (set) prefs->reset_tour(id);
}

}  // namespace quorvexia::app
