#include "app/ui/theme/scroll_area.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"

namespace quorvexia::app::ui::theme {

namespace tk = toolkit;

namespace {

constexpr ImGuiCol kHandleColors[] = {ImGuiCol_ScrollbarGrab, ImGuiCol_ScrollbarGrabHovered,
                                      ImGuiCol_ScrollbarGrabActive};
// How far unbounded content may reach along a scrolling axis.
constexpr float kUnbounded = 1.0e6f;

enum class Axes : unsigned char { Vertical, Horizontal, Both };

void scroll_area(tk::Ui& ui, tk::Id id, tk::Rect rect, InnerMargin margin, Axes axes,
                 const ScrollContent& content, ScrollState* state = nullptr) {
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
  if (axes != Axes::Vertical) flags |= ImGuiWindowFlags_HorizontalScrollbar;
  ImGui::SetCursorScreenPos(ImVec2(rect.min.x, rect.min.y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ScrollbarColors colors(ui);
  ImGui::BeginChild(static_cast<ImGuiID>(id.value ^ (id.value >> 32)), ImVec2(rect.width(), rect.height()), false,
                    flags);
  colors.restore();
  ImGui::PopStyleVar();

  // The part of the content that shows: clips the content's interaction.
  const ImVec2 visible_min = ImGui::GetWindowPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const tk::Rect visible = tk::Rect::from_size({visible_min.x, visible_min.y}, {avail.x, avail.y});
  ui.push_clip(visible);
  const ImVec2 origin = ImGui::GetCursorScreenPos();  // moved by the scroll offset
  const float width = axes == Axes::Vertical ? std::max(0.0f, avail.x - margin.left - margin.right) : kUnbounded;
  const float height =
      axes == Axes::Horizontal ? std::max(0.0f, avail.y - margin.top - margin.bottom) : kUnbounded;
  tk::Lay lay = tk::Lay::column(
      tk::Rect::from_size({origin.x + margin.left, origin.y + margin.top}, {width, height}), 0.0f);
  content(lay);
  ui.pop_clip();

  // The content's extent tells the renderer how far the area scrolls.
  const tk::Rect used = lay.used();
  const float content_w = std::max(0.0f, used.max.x - origin.x) + margin.right;
  const float content_h = std::max(0.0f, used.max.y - origin.y) + margin.bottom;
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(axes == Axes::Vertical ? std::min(content_w, avail.x) : content_w,
                      axes == Axes::Horizontal ? std::min(content_h, avail.y) : content_h));
  if (state) {
    state->offset = ImGui::GetScrollY();
    state->content_height = content_h;
    state->inner = visible;
    // The renderer keeps a requested offset within the content it measured.
    if (state->to_end)
      ImGui::SetScrollY(content_h);
    else if (state->set_offset)
      ImGui::SetScrollY(*state->set_offset);
  }
  ImGui::EndChild();
}

}  // namespace

ScrollbarColors::ScrollbarColors(tk::Ui& ui) {
  (void)ui;  // the renderer's context of `ui` is the current one during its frame
  std::uint8_t u[4];
  current()->scrollbar.to_unmultiplied(u);
  const ImVec4 handle(u[0] / 255.0f, u[1] / 255.0f, u[2] / 255.0f, u[3] / 255.0f);
  for (const ImGuiCol c : kHandleColors) ImGui::PushStyleColor(c, handle);
  pushed_ = true;
}

ScrollbarColors::~ScrollbarColors() { restore(); }

void ScrollbarColors::restore() {
  if (!pushed_) return;
  ImGui::PopStyleColor(static_cast<int>(std::size(kHandleColors)));
  pushed_ = false;
}

void themed_scroll_vertical(tk::Ui& ui, tk::Id id, tk::Rect rect, InnerMargin margin, const ScrollContent& content,
                            ScrollState* state) {
  scroll_area(ui, id, rect, margin, Axes::Vertical, content, state);
}
void themed_scroll_horizontal(tk::Ui& ui, tk::Id id, tk::Rect rect, InnerMargin margin,
                              const ScrollContent& content) {
  scroll_area(ui, id, rect, margin, Axes::Horizontal, content);
}
void themed_scroll_both(tk::Ui& ui, tk::Id id, tk::Rect rect, InnerMargin margin, const ScrollContent& content) {
  scroll_area(ui, id, rect, margin, Axes::Both, content);
}

}  // namespace quorvexia::app::ui::theme
