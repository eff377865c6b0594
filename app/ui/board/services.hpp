// What boards read from the widgets around them: the drags that cross
// panels (a modulation source's dot, a parameter dragged toward a macro),
// the parameter highlight that a closed board takes over, and the
// onboarding tour's spotlight. The drag records live in widget memory under
// the ids their widgets write; the highlight and the spotlight are reached
// through hooks that the window installs (and tests replace with fakes).
#pragma once

#include <cstdint>
#include <optional>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui {

// Whose parameter controls a board's body shows.
struct ParameterOwner {
  enum class Kind : std::uint8_t {
    OscillatorX,
    OscillatorY,
    OscillatorZ,
    Modulator,
    Color,
    Transform,
    Dotter,
    Duplicator,
    Camera,
    File,
    Shape,
    Text,
    Mask,
    Draw,
  };
  Kind kind = Kind::Color;
  std::uint32_t modulator = 0;  // for Kind::Modulator
  friend bool operator==(const ParameterOwner&, const ParameterOwner&) = default;
};

// A widget an onboarding tour step may point at.
struct TourTarget {
  std::uint32_t value = 0;
  friend bool operator==(TourTarget, TourTarget) = default;
};

// The drag of a modulation source onto parameter slots, under
// "modulation_drag_state": the source's colour from the start of the drag,
// and whether the pointer has moved far enough to count as dragging.
struct ModulationDragState {
  static inline const toolkit::Id kId = toolkit::Id::of("modulation_drag_state");
  std::optional<toolkit::Color32> color;
  bool dragging = false;

  // The stored state, or an empty one (not dragging, no colour).
  static ModulationDragState get(toolkit::Ui& ui);
};

// A parameter dragged from its control toward a macro slot, under
// "macro_param_drag" while the drag lasts.
struct ParamDrag {
  static inline const toolkit::Id kId = toolkit::Id::of("macro_param_drag");
  std::uint64_t parameter = 0;
};
std::optional<ParamDrag> get_param_drag(toolkit::Ui& ui);

struct BoardServices {
  // Records that the owner's controls are hidden and its highlighted
  // parameters are to be shown on `rect` (the closed board's header).
  void (*mark_hidden_owner)(toolkit::Ui& ui, const ParameterOwner& owner, toolkit::Rect rect) = nullptr;
  // The tour's spotlight colour when the running step lights `target`.
  std::optional<toolkit::Color32> (*highlight_color)(toolkit::Ui& ui, TourTarget target) = nullptr;

  static void install(toolkit::Ui& ui, const BoardServices& services);
  static const BoardServices& of(toolkit::Ui& ui);
};

void mark_hidden_owner(toolkit::Ui& ui, const std::optional<ParameterOwner>& owner, toolkit::Rect rect);
std::optional<toolkit::Color32> highlight_color(toolkit::Ui& ui, TourTarget target);

}  // namespace quorvexia::app::ui
