#include "app/ui/control_learn/overlay.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "app/ui/components/menubar.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/theme/context_menu.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/area.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::control_learn {

namespace tk = toolkit;
namespace t = runtime::target;

namespace {

constexpr float kCornerRadius = 4.0f;
constexpr float kLabelSize = 12.0f;
constexpr float kLabelInset = 4.0f;

template <class T>
const T* as(const ControlTarget& target) {
  return std::get_if<T>(&target.value);
}

bool equal_opt(std::optional<std::uint64_t> remembered, std::uint64_t value) {
  return remembered && *remembered == value;
}

ControlLearnAction select_action(Protocol p, const ControlTarget& target) {
  if (p == Protocol::Midi) return ControlLearnAction{ControlLearnAction::SelectMidi{target}};
  return ControlLearnAction{ControlLearnAction::SelectOsc{target}};
}

ControlLearnAction clear_action(Protocol p, const ControlTarget& target) {
  if (p == Protocol::Midi) return ControlLearnAction{ControlLearnAction::ClearMidi{target}};
  return ControlLearnAction{ControlLearnAction::ClearOsc{target}};
}

// The mapping's target matches the control's, or it is the selected layer's
// form of a selected-clip control.
bool drives(const ControlTarget& mapping, const ControlTarget& control, std::optional<std::uint64_t> selected_layer) {
  if (mapping == control) return true;
  if (!selected_layer) return false;
  const auto* clip = as<t::SelectedClip>(control);
  const auto* layer = as<t::SelectedClipLayer>(mapping);
  return clip && layer && layer->layer == *selected_layer && layer->target == clip->target;
}

}  // namespace

std::string_view debug_text(Protocol protocol) { return protocol == Protocol::Midi ? "Midi" : "Osc"; }

LearnColors learn_colors() {
  const auto palette = theme::current();
  return LearnColors{
      Color32::from_unmultiplied(0x32, 0x64, 0xC8, 77), Color32::from_unmultiplied(0x50, 0x96, 0xFF, 128),
      Color32::from_unmultiplied(0x8E, 0xC5, 0xFF, 255), Color32::from_unmultiplied(0x32, 0x96, 0x50, 77),
      Color32::from_unmultiplied(0x50, 0xC8, 0x78, 128), Color32::from_unmultiplied(0x7B, 0xF1, 0xA8, 255),
      palette->text, palette->widget_bg,
  };
}

std::optional<Protocol> overlay_protocol(const LearnOverlayContext& context) {
  if (context.midi_learn && context.midi_learn->enabled) return Protocol::Midi;
  if (context.osc_learn && context.osc_learn->enabled) return Protocol::Osc;
  return std::nullopt;
}

bool selection_covers(const std::optional<ControlTarget>& selected, std::optional<std::uint64_t> remembered_group,
                      std::optional<std::uint64_t> remembered_layer, const ControlTarget& target) {
  if (!selected) return false;
  if (*selected == target) return true;
  if (const auto* s = as<t::SelectedClip>(*selected)) {
    const auto* c = as<t::SelectedClipLayer>(target);
    return c && c->target == s->target && equal_opt(remembered_layer, c->layer);
  }
  if (const auto* s = as<t::SelectedClipLayer>(*selected)) {
    const auto* c = as<t::SelectedClip>(target);
    return c && c->target == s->target;
  }
  if (const auto* s = as<t::SelectedOutputGroup>(*selected)) {
    const auto* c = as<t::OutputGroup>(target);
    return c && c->param == s->param && equal_opt(remembered_group, c->group);
  }
  if (const auto* s = as<t::SelectedOutputGroupFx>(*selected)) {
    const auto* c = as<t::OutputGroupFx>(target);
    return c && c->fx == s->fx && equal_opt(remembered_group, c->group);
  }
  if (const auto* s = as<t::SelectedOutputGroupFxRecall>(*selected)) {
    const auto* c = as<t::OutputGroupFxRecall>(target);
    return c && c->recall == s->recall && equal_opt(remembered_group, c->group);
  }
  return false;
}

bool is_selected(const LearnOverlayContext& context, const ControlTarget& target) {
  if (const auto* m = context.midi_learn; m && m->enabled &&
                                          selection_covers(m->selected, m->remembered_group, m->remembered_layer, target))
    return true;
  const auto* o = context.osc_learn;
  return o && o->enabled && selection_covers(o->selected, o->remembered_group, o->remembered_layer, target);
}

std::string midi_label(const runtime::MidiMapping& mapping) {
  static constexpr std::array<std::string_view, 12> kNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                              "F#", "G",  "G#", "A",  "A#", "B"};
  const std::string prefix = mapping.channel ? fmt::format("{}/", *mapping.channel + 1) : std::string();
  const unsigned n = mapping.source.number;
  if (mapping.source.kind == runtime::MidiSourceKind::Cc) return fmt::format("{}CC{}", prefix, n);
  const int octave = static_cast<int>(n / 12) - 2;
  return fmt::format("{}{}", prefix, fmt::format("{}{}", kNames[n % 12], octave));
}

std::string osc_label(std::string_view address) {
  const auto slash = address.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? address : address.substr(slash + 1);
  if (!last.empty()) return std::string(last);
  if (address.size() <= 12) return std::string(address);
  // Nine characters, not bytes: a cut never splits a character.
  std::size_t end = 0;
  for (int chars = 0; chars < 9 && end < address.size(); ++chars) {
    ++end;
    while (end < address.size() && (static_cast<unsigned char>(address[end]) & 0xC0) == 0x80) ++end;
  }
  return fmt::format("{}...", address.substr(0, end));
}

std::optional<FoundMapping> find_mapping(const LearnOverlayContext& context, Protocol protocol,
                                         const ControlTarget& target) {
  if (protocol == Protocol::Midi) {
    for (const auto& [port, mapping] : context.midi_mappings) {
      if (!drives(mapping.target, target, context.selected_layer)) continue;
      if (std::ranges::find(context.connected_midi_ports, port) == context.connected_midi_ports.end()) continue;
      return FoundMapping{&mapping.target, midi_label(mapping)};
    }
    return std::nullopt;
  }
  for (const auto& mapping : context.osc_mappings)
    if (drives(mapping.target, target, context.selected_layer))
      return FoundMapping{&mapping.target, osc_label(mapping.address)};
  return std::nullopt;
}

float dot_radius(Rect rect) { return std::max(0.2f * std::min(rect.width(), rect.height()), 2.0f); }

LearnOverlayResult paint_learn_overlay(tk::Ui& ui, Rect rect, const ControlTarget& target,
                                       const LearnOverlayContext& context, Protocol protocol,
                                       LearnLabelPlacement placement) {
  LearnOverlayResult result;
  const LearnColors colors = learn_colors();
  const bool midi = protocol == Protocol::Midi;
  const bool selected = is_selected(context, target);
  const auto found = find_mapping(context, protocol, target);

  tk::Paint paint(ui);
  const auto radii = tk::CornerRadii::all(kCornerRadius);
  paint.fill_rect(rect,
                  selected ? (midi ? colors.midi_fill_selected : colors.osc_fill_selected)
                           : (midi ? colors.midi_fill : colors.osc_fill),
                  radii);
  const Color32 stroke = midi ? colors.midi_stroke : colors.osc_stroke;
  if (selected) paint.stroke_rect(rect, 2.0f, stroke, radii, tk::StrokeAlign::Outside);
  if (found) {
    if (placement.dot) {
      const float r = dot_radius(rect);
      paint.fill_circle(rect.center(), r, colors.text_primary);
      paint.stroke_rect(Rect{rect.center() - tk::Vec2{r, r}, rect.center() + tk::Vec2{r, r}}, 1.5f, stroke,
                        tk::CornerRadii::all(r));
    } else {
      tk::Vec2 size{0.0f, kLabelSize};
      if (auto* fonts = ui.fonts()) {
        size = tk::TextLayout::measure(*fonts, theme::styles::kMediumFamily, kLabelSize, kLabelSize, found->label);
      }
      const float ax = placement.h == HAlign::Left    ? rect.min.x + kLabelInset
                       : placement.h == HAlign::Right ? rect.max.x - kLabelInset
                                                      : rect.center().x;
      const float ay = placement.v == VAlign::Top      ? rect.min.y
                       : placement.v == VAlign::Bottom ? rect.max.y
                                                       : rect.center().y;
      const float x = placement.h == HAlign::Left ? ax : placement.h == HAlign::Right ? ax - size.x : ax - size.x * 0.5f;
      const float y = placement.v == VAlign::Top ? ay : placement.v == VAlign::Bottom ? ay - size.y : ay - size.y * 0.5f;
      ImFont* font = ui.fonts() ? ui.fonts()->font(theme::styles::kMediumFamily, kLabelSize) : nullptr;
      paint.text({x, y}, font, kLabelSize, colors.text_primary, found->label);
    }
    result.label = found->label;
  }

  const tk::Id id = tk::Id::of("learn_overlay").with(runtime::to_string(target));
  result.response = ui.interact(rect, id, tk::Sense::click());
  if (result.response.clicked_primary()) result.action = select_action(protocol, target);
  theme::context_menu_requested(ui, result.response, [&](theme::ContextMenu& menu) {
    Region region{menu.ui(), menu.lay(), true};
    if (MenuItem("Clear").enabled(found.has_value()).ui(region).clicked_primary() && found) {
      result.action = clear_action(protocol, *found->target);
      menu.close();
    }
  });
  return result;
}

std::optional<ControlLearnAction> draw_control_learn_overlay(tk::Ui& ui, Rect rect, const ControlTarget& target,
                                                             const LearnOverlayContext& context, bool foreground) {
  const auto protocol = overlay_protocol(context);
  if (!protocol) return std::nullopt;
  // Closed edges: a control touching the visible rectangle still counts.
  const Rect clip = ui.clip();
  if (!(rect.min.x <= clip.max.x && clip.min.x <= rect.max.x && clip.min.y <= rect.max.y &&
        rect.min.y <= clip.max.y))
    return std::nullopt;
  const tk::Id area = tk::Id::of("learn_overlay_area").with(debug_text(*protocol)).with(runtime::to_string(target));
  tk::AreaScope scope(ui, area, rect, foreground ? tk::Layer::Popup : tk::Layer::Base);
  return paint_learn_overlay(ui, rect, target, context, *protocol,
                             LearnLabelPlacement::anchored(HAlign::Center, VAlign::Center))
      .action;
}

void paint_color_chip(tk::Paint& paint, Rect rect, std::array<std::uint8_t, 3> rgb) {
  const auto radii = tk::CornerRadii::all(kCornerRadius);
  paint.fill_rect(rect, Color32::opaque(rgb[0], rgb[1], rgb[2]), radii);
  paint.stroke_rect(rect, 1.0f, learn_colors().swatch_outline, radii, tk::StrokeAlign::Inside);
}

}  // namespace quorvexia::app::ui::control_learn
