// Deriving the renderer context's style from a palette, so the renderer's own
// widgets (text fields, windows, menus, selections) match the program's
// colours.
//
// What the renderer's style cannot hold is drawn by the toolkit instead or
// approximated:
// - window and popup shadows (black, alpha 28, 8 down, blur 10): drawn by the
//   toolkit's popups and modal frames with Paint::shadow, not by the style;
// - tooltip delay (0.5 s) and width (320): the toolkit's tooltips own them;
// - the selection outline (position 1) and hyperlink colour (position 19):
//   the renderer has no selection stroke nor link widget; views take them
//   from the palette;
// - a label colour apart from button text: the renderer has one text colour,
//   so non-interactive text (position 15) is its disabled text colour;
// - floating scroll bars that appear on hover: the renderer reserves the bar's
//   width and always draws the handle, so the bar is 6 wide with an invisible
//   track and the handle drawn 0.8 opaque in the widgets' text colour;
// - fading of scrolled content at the edges: the renderer never fades, which
//   is what the program wants.
#include <imgui.h>

#include <memory>

#include "app/ui/theme/colors.hpp"

namespace quorvexia::app::ui::theme {

namespace detail {
void replace_current(std::shared_ptr<const ThemeColors> palette);
}  // namespace detail

namespace {

ImVec4 to_vec4(Color32 c, float alpha_factor = 1.0f) {
  std::uint8_t u[4];
  c.to_unmultiplied(u);
  return {u[0] / 255.0f, u[1] / 255.0f, u[2] / 255.0f, (u[3] / 255.0f) * alpha_factor};
}

struct ColorRule {
  ImGuiCol slot;
  Color32 ThemeColors::*field;
  float alpha = 1.0f;
};

// Which palette field fills which colour of the renderer's style.
constexpr ColorRule kColorRules[] = {
    {ImGuiCol_Text, &ThemeColors::text},
    {ImGuiCol_TextDisabled, &ThemeColors::text_secondary},
    {ImGuiCol_WindowBg, &ThemeColors::window_bg},
    {ImGuiCol_PopupBg, &ThemeColors::window_bg},
    {ImGuiCol_ChildBg, &ThemeColors::panel_bg},
    {ImGuiCol_Border, &ThemeColors::window_border},
    {ImGuiCol_Separator, &ThemeColors::border},
    {ImGuiCol_SeparatorHovered, &ThemeColors::border},
    {ImGuiCol_SeparatorActive, &ThemeColors::border},
    {ImGuiCol_FrameBg, &ThemeColors::widget_bg},
    {ImGuiCol_FrameBgHovered, &ThemeColors::widget_bg_hover},
    {ImGuiCol_FrameBgActive, &ThemeColors::widget_bg_active},
    {ImGuiCol_Button, &ThemeColors::widget_bg},
    {ImGuiCol_ButtonHovered, &ThemeColors::widget_bg_hover},
    {ImGuiCol_ButtonActive, &ThemeColors::widget_bg_active},
    {ImGuiCol_Header, &ThemeColors::widget_bg},
    {ImGuiCol_HeaderHovered, &ThemeColors::widget_bg_hover},
    {ImGuiCol_HeaderActive, &ThemeColors::widget_bg_active},
    {ImGuiCol_SliderGrab, &ThemeColors::text},
    {ImGuiCol_SliderGrabActive, &ThemeColors::text},
    {ImGuiCol_CheckMark, &ThemeColors::text},
    {ImGuiCol_TextSelectedBg, &ThemeColors::selection_bg},
    {ImGuiCol_ScrollbarGrab, &ThemeColors::text, 0.8f},
    {ImGuiCol_ScrollbarGrabHovered, &ThemeColors::text, 0.8f},
    {ImGuiCol_ScrollbarGrabActive, &ThemeColors::text, 0.8f},
    {ImGuiCol_ModalWindowDimBg, &ThemeColors::modal_scrim},
};

}  // namespace

void install(const ThemeColors& palette, ImGuiContext* ctx) {
  detail::replace_current(std::make_shared<const ThemeColors>(palette));

  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  ImGuiStyle& style = ImGui::GetStyle();
  for (const ColorRule& rule : kColorRules) style.Colors[rule.slot] = to_vec4(palette.*rule.field, rule.alpha);
  style.Colors[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);

  style.WindowBorderSize = 1.0f;
  style.PopupBorderSize = 1.0f;
  style.ChildBorderSize = 1.0f;
  style.FrameBorderSize = 0.0f;  // widgets at rest, hovered and pressed have no outline
  style.WindowRounding = 8.0f;
  style.PopupRounding = 8.0f;
  style.ScrollbarSize = 6.0f;
  style.ScrollbarRounding = 3.0f;
  ImGui::SetCurrentContext(previous);
}

}  // namespace quorvexia::app::ui::theme
