// The control-learn overlay: while MIDI or OSC learn is on, every learnable
// control is covered by a translucent fill that shows whether it is the
// control selected for learning and which mapping drives it, and that turns
// a click into a request to learn the control's target ("Clear" in its
// context menu into a request to clear the mapping). A pure view: it reads
// the learn states and mapping lists and returns a ControlLearnAction.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/control_learn/control_learn_manager.hpp"
#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/input/response.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
class Paint;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::control_learn {

using runtime::ControlTarget;
using toolkit::Color32;
using toolkit::Rect;

// Which learn mode an overlay serves.
enum class Protocol : std::uint8_t { Midi, Osc };
// "Midi", "Osc": part of the overlay's id.
std::string_view debug_text(Protocol protocol);

// What every overlay of a frame reads; built by the application only while
// a learn mode is on. Everything is borrowed for the frame.
struct LearnOverlayContext {
  std::optional<std::uint64_t> selected_layer;
  std::span<const std::pair<std::string, runtime::MidiMapping>> midi_mappings;
  std::span<const std::string> connected_midi_ports;
  std::span<const runtime::OscMapping> osc_mappings;
  // Present only while that learn mode is on.
  const MidiLearnState* midi_learn = nullptr;
  const OscLearnState* osc_learn = nullptr;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Center, Bottom };

// How the found mapping is shown: its label at an anchor, or a dot.
struct LearnLabelPlacement {
  bool dot = false;
  HAlign h = HAlign::Center;
  VAlign v = VAlign::Center;
  static constexpr LearnLabelPlacement anchored(HAlign h, VAlign v) { return {false, h, v}; }
  static constexpr LearnLabelPlacement as_dot() { return {true, HAlign::Center, VAlign::Center}; }
};

struct LearnOverlayResult {
  std::optional<ControlLearnAction> action;
  // The found mapping's label, also in dot placement.
  std::optional<std::string> label;
  toolkit::Response response;
};

// The learn colours of the palette in force (the dark theme's values).
struct LearnColors {
  Color32 midi_fill, midi_fill_selected, midi_stroke;
  Color32 osc_fill, osc_fill_selected, osc_stroke;
  Color32 text_primary, swatch_outline;
};
LearnColors learn_colors();

// ---- the rules the overlay draws by ----------------------------------------

// The overlay's mode: MIDI when its learn is on (it wins when both are),
// else OSC when its learn is on, else none.
std::optional<Protocol> overlay_protocol(const LearnOverlayContext& context);

// Whether a learn selection covers a control: the same target, or the
// concrete and "selected" forms of one control joined through the
// remembered group or layer.
bool selection_covers(const std::optional<ControlTarget>& selected, std::optional<std::uint64_t> remembered_group,
                      std::optional<std::uint64_t> remembered_layer, const ControlTarget& target);

// Whether either learn state that is on covers the control.
bool is_selected(const LearnOverlayContext& context, const ControlTarget& target);

// "1/CC7", "C#3": the channel (1-based, with "/") when the mapping has one,
// then the controller or the note with its octave (note 60 is C3).
std::string midi_label(const runtime::MidiMapping& mapping);
// The address's last segment when not empty; else the address when at most
// 12 bytes; else its first 9 characters and "...".
std::string osc_label(std::string_view address);

// The first mapping in list order that drives the control in this mode, and
// its label. A selected-clip control also shows a mapping learned for the
// selected layer; a MIDI mapping counts only while its port is connected.
struct FoundMapping {
  const ControlTarget* target = nullptr;
  std::string label;
};
std::optional<FoundMapping> find_mapping(const LearnOverlayContext& context, Protocol protocol,
                                         const ControlTarget& target);

// The radius of the mapping dot of a control.
float dot_radius(Rect rect);

// ---- drawing -----------------------------------------------------------------

// Paints and interacts inside the current area: fill, selected outline,
// mapping label or dot; a primary click selects the target, "Clear" in the
// context menu clears the found mapping.
LearnOverlayResult paint_learn_overlay(toolkit::Ui& ui, Rect rect, const ControlTarget& target,
                                       const LearnOverlayContext& context, Protocol protocol,
                                       LearnLabelPlacement placement);

// The overlay of one control, in an area of its own above the control
// (above floating panels when `foreground`); nothing when no learn mode is
// on or the control lies outside the visible clip rectangle.
std::optional<ControlLearnAction> draw_control_learn_overlay(toolkit::Ui& ui, Rect rect, const ControlTarget& target,
                                                             const LearnOverlayContext& context, bool foreground);

// A colour chip: the colour made opaque, outlined inside.
void paint_color_chip(toolkit::Paint& paint, Rect rect, std::array<std::uint8_t, 3> rgb);

}  // namespace quorvexia::app::ui::control_learn
