#include "app/ui/floating_sidebar/sidebar.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/memory/persisted.hpp"

namespace quorvexia::app::ui::floating_sidebar {

namespace tk = toolkit;

namespace {

DockedPreview fit(float width, float bottom_line, float room_height, float strip, float preferred) {
  DockedPreview d;
  d.max_side = std::max(std::min(width, room_height), 0.0f);
  d.side = std::clamp(preferred, kMinPreviewSide, std::max(d.max_side, kMinPreviewSide));
  d.top = bottom_line - d.side - strip;
  return d;
}

}  // namespace

float preferred_preview_side(tk::Ui& ui) {
  const float* stored = ui.memory().get_persisted<float>(tk::Id::of(kPreviewSideKey));
  return stored && std::isfinite(*stored) ? *stored : kDefaultPreviewSide;
}

void set_preferred_preview_side(tk::Ui& ui, float side) {
  ui.memory().insert_persisted<float>(tk::Id::of(kPreviewSideKey), side);
}

DockedPreview docked_preview(tk::Rect area, bool drawing_layer, float preferred) {
  const float strip = drawing_layer ? kToolStripHeight : 0.0f;
  const float width = area.width() - 2.0f * kMargin;
  const float bottom = area.max.y - kMargin;
  return fit(width, bottom, bottom - (area.min.y + kMargin) - strip, strip, preferred);
}

StackLayout stack_layout(tk::Rect area, float cursor_y, bool drawing_layer, bool layers_board_open, float preferred,
                         BoardStyle style) {
  StackLayout s;
  const float strip = drawing_layer ? kToolStripHeight : 0.0f;
  const float width = area.width() - 2.0f * kMargin;
  const float bottom = area.max.y - kMargin;
  s.chrome = style.row_height + 24.0f;
  if (layers_board_open) s.chrome += style.row_height + 8.0f + style.item_spacing;
  s.earliest_preview_top = cursor_y + s.chrome + kPreviewGap;
  s.preview = fit(width, bottom, bottom - strip - s.earliest_preview_top, strip, preferred);
  s.board_top = cursor_y;
  s.board_bottom = cursor_y + std::max(s.preview.top - cursor_y - kPreviewGap, 0.0f);
  return s;
}

tk::Vec2 docked_stack_corner(tk::Rect area) { return {area.max.x - kMargin - kStackWidth, area.min.y + kMargin}; }

PaneSquare pane_square(PaneSquare docked, PaneSquare focused, float t) {
  return PaneSquare{
      {docked.corner.x + t * (focused.corner.x - docked.corner.x), docked.corner.y + t * (focused.corner.y - docked.corner.y)},
      (1.0f - t) * docked.side + t * focused.side};
}

PreviewDisplay preview_display(const engine::config_file::PreviewPrefs& prefs, bool full_persistence) {
  PreviewDisplay d;
  const bool afterglow = prefs.afterglow > 0.0f;
  d.persistence = full_persistence ? 1.0f : afterglow ? std::pow(std::min(prefs.afterglow, 1.0f), 0.05f) : 0.0f;
  d.blur = full_persistence ? 0.0f : afterglow ? std::clamp(prefs.afterglow_blur, 0.0f, 1.0f) : 0.0f;
  d.glow = std::sqrt(std::clamp(prefs.glow, 0.0f, 1.0f));
  d.afterglow_pass = full_persistence || afterglow;
  return d;
}

float resize_side(tk::Rect preview, tk::Vec2 pointer, float limit) {
  const float wanted = ((preview.max.x - pointer.x) + (preview.max.y - pointer.y)) * 0.5f;
  return std::clamp(wanted, kMinPreviewSide, std::max(limit, kMinPreviewSide));
}

void FpsMonitor::update(std::optional<float> measured, tk::TimePoint now) {
  if (!measured) {
    last_update.reset();
    return;
  }
  if (last_update && now - *last_update < std::chrono::milliseconds(500)) return;
  displayed_rate = *measured;
  last_update = now;
}

void PreviewRateMeter::frame(tk::TimePoint now) {
  constexpr auto kWindow = std::chrono::seconds(1);
  if (!last_frame || now - *last_frame > kWindow || now < *last_frame) {
    window_start = now;
    frames = 0;
    rate.reset();
  } else {
    ++frames;
    const auto elapsed = now - *window_start;
    if (elapsed >= kWindow) {
      rate = static_cast<float>(frames / std::chrono::duration<double>(elapsed).count());
      window_start = now;
      frames = 0;
    }
  }
  last_frame = now;
}

std::optional<float> PreviewRateMeter::measured(tk::TimePoint now) const {
  if (!last_frame || now - *last_frame > std::chrono::seconds(1)) return std::nullopt;
  return rate;
}

std::vector<ReadoutText> readout_texts(const FpsMonitor& monitor, tk::Color32 error_red) {
  const tk::Color32 dim = tk::Color32{102, 102, 102, 102};
  const tk::Color32 separator = tk::Color32{51, 51, 51, 51};
  std::vector<ReadoutText> texts;
  texts.push_back({monitor.points ? fmt::format("{} points", *monitor.points) : std::string("-- points"), dim});
  texts.push_back({" | ", separator});
  if (monitor.last_update) {
    texts.push_back({fmt::format("{:.0f} FPS", monitor.displayed_rate), monitor.displayed_rate < 10.0f ? error_red : dim});
  } else {
    texts.push_back({"-- FPS", dim});
  }
  return texts;
}

void commit_clip(const engine::clip::Clip& clip, std::vector<ClipAction>& actions) {
  actions.emplace_back(ClipAction::ReplaceClip{clip});
}

std::optional<ClipAction> delete_layer_action(const engine::clip::Clip& clip, std::uint64_t layer_id) {
  if (clip.layers.size() <= 1) return std::nullopt;
  for (const auto& layer : clip.layers)
    if (layer.id == layer_id) return ClipAction{ClipAction::DeleteLayer{clip.id, layer_id}};
  return std::nullopt;
}

std::vector<CompanionEntry> companion_entries(const FocusCompanions& companions,
                                              const std::vector<FocusCompanion>& no_room) {
  std::vector<CompanionEntry> entries;
  for (auto c : {FocusCompanion::Layers, FocusCompanion::ClipOptions, FocusCompanion::Modulators,
                 FocusCompanion::OutputGroups}) {
    entries.push_back({c, companion_on(companions, c), std::ranges::find(no_room, c) != no_room.end()});
  }
  return entries;
}

}  // namespace quorvexia::app::ui::floating_sidebar
