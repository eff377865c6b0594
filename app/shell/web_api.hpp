// The GUI thread's side of the web API: the queues through which the
// server's routes ask for window screenshots and for the UI snapshot and
// its changes (`PUT /ui`), and the application events that routes raise.
// The server's threads hold the senders (`BridgeSenders`) and wait on
// one-shot replies; the window takes the requests once per frame and never
// waits on the server.
//
// Thread ownership: `UiBridge` is the GUI thread's; `BridgeSenders` may be
// copied to any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/rendering/active_area.hpp"
#include "app/shell/services/shell_state.hpp"
#include "app/ui/toolkit/core/clock.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "engine/util/channel.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/dispatch/onboarding.hpp"

namespace quorvexia::app {

// A reply that is sent once, whoever waits for it (the server's route, or a
// test's channel); a receiver that has gone is ignored.
template <class T>
class OneShot {
 public:
  explicit OneShot(std::move_only_function<void(T)> send) : send_(std::move(send)) {}
  // A reply into a channel of one.
  static std::pair<OneShot, engine::Receiver<T>> make() {
    auto [tx, rx] = engine::make_channel<T>(1);
    return {OneShot([tx = std::move(tx)](T value) mutable { (void)tx.try_send(std::move(value)); }), std::move(rx)};
  }
  void send(T value) && {
    if (send_) std::exchange(send_, nullptr)(std::move(value));
  }

 private:
  std::move_only_function<void(T)> send_;
};

using PngResult = std::expected<std::vector<std::uint8_t>, runtime::ControlError>;

struct ScreenshotRequest {
  // Already clamped to 0.05..2.0 by the route; none: native size.
  std::optional<float> scale;
  OneShot<PngResult> reply;
};

// The sparse body of `PUT /ui`: an absent field leaves that part alone.
struct UiUpdate {
  std::optional<WorkspaceTab> workspace_tab;
  // Absent: unchanged; none inside: close the open modal.
  std::optional<std::optional<ModalKind>> modal;
  std::optional<SettingsTab> settings_tab;
  std::optional<LaserTab> laser_tab;
  std::optional<bool> clip_deck_visible;
  std::optional<bool> preview_focus;
};

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  static UiRect of(toolkit::Rect r) { return {r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y}; }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

struct NamedRect {
  std::optional<std::string> name;  // a dialog without a title: none
  UiRect rect;
};

// What the window shows.
struct UiSnapshot {
  WorkspaceTab workspace_tab = WorkspaceTab::Library;
  std::optional<ModalKind> modal;
  std::optional<SettingsTab> settings_tab;
  struct OutputSettings {
    std::optional<std::uint32_t> laser_id;
    std::optional<LaserTab> laser_tab;
    std::optional<std::uint32_t> output_group_id;
  };
  std::optional<OutputSettings> output_settings;
  std::vector<std::string> blocking_dialogs;
  std::vector<NamedRect> dialogs;
  bool clip_deck_visible = false;
  bool preview_focus = false;
  struct Windows {
    bool record = false;
    std::vector<std::uint32_t> output_previews;
    std::vector<std::string> detached_panels;
  } windows;
  struct Selection {
    std::optional<std::uint64_t> clip_id;
    std::vector<std::uint64_t> deck_clip_ids;
    std::optional<std::uint64_t> layer_id;
    std::optional<std::uint32_t> output_group_id;
  } selection;
  struct Focus {
    ActiveArea area = ActiveArea::ClipDeck;
    bool text_input = false;
  } focus;
  struct Viewport {
    float width = 0, height = 0, pixels_per_point = 1, zoom_factor = 1;
  } viewport;
  std::string theme = "dark";
  std::vector<NamedRect> panels;
  struct Perf {
    double update_us = 0, render_panels_us = 0;
  } perf;
};

using UiResult = std::expected<UiSnapshot, runtime::ControlError>;

struct UiRequest {
  std::optional<UiUpdate> update;  // none: a GET of the UI route
  OneShot<UiResult> reply;
  void respond(UiResult result) && { std::move(reply).send(std::move(result)); }
};

// The onboarding items a reset asks for (the window acts on all but the
// welcome screen's, which it does not have).
using runtime::ResetOnboardingFlags;
struct ResetOnboarding {
  ResetOnboardingFlags flags;
};
using WebApiEvent = std::variant<ResetOnboarding>;

// The server's ends of the bridge.
struct BridgeSenders {
  engine::Sender<ScreenshotRequest> screenshots;
  engine::Sender<UiRequest> ui;
  engine::Sender<WebApiEvent> events;
};

// The window's end: the queues, the capture in progress and the flag an
// encoder thread holds while it works.
class UiBridge {
 public:
  static constexpr std::size_t kScreenshotQueue = 8;
  static constexpr std::size_t kUiQueue = 32;
  // A capture not delivered after this long is answered with a time-out.
  static constexpr auto kScreenshotWait = std::chrono::seconds(4);
  static constexpr auto kCaptureRepaint = std::chrono::milliseconds(16);

  UiBridge();
  BridgeSenders senders() const { return senders_; }

  struct PendingScreenshot {
    std::optional<float> scale;
    toolkit::TimePoint requested_at;
    OneShot<PngResult> reply;
  };

  engine::Receiver<ScreenshotRequest> screenshots;
  engine::Receiver<UiRequest> ui;
  engine::Receiver<WebApiEvent> events;
  std::optional<PendingScreenshot> pending;
  std::shared_ptr<std::atomic<bool>> encoder_busy = std::make_shared<std::atomic<bool>>(false);

 private:
  UiBridge(std::pair<engine::Sender<ScreenshotRequest>, engine::Receiver<ScreenshotRequest>> s,
           std::pair<engine::Sender<UiRequest>, engine::Receiver<UiRequest>> u,
           std::pair<engine::Sender<WebApiEvent>, engine::Receiver<WebApiEvent>> e);
  BridgeSenders senders_;
};

}  // namespace quorvexia::app
