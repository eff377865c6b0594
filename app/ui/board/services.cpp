#include "app/ui/board/services.hpp"

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui {

namespace {
const toolkit::Id kServicesId = toolkit::Id::of("quorvexia_board_services");
const BoardServices kNoServices{};
}  // namespace

ModulationDragState ModulationDragState::get(toolkit::Ui& ui) {
  const ModulationDragState* s = ui.memory().peek<ModulationDragState>(kId);
  return s ? *s : ModulationDragState{};
}

std::optional<ParamDrag> get_param_drag(toolkit::Ui& ui) {
  const ParamDrag* d = ui.memory().peek<ParamDrag>(ParamDrag::kId);
  return d ? std::optional<ParamDrag>(*d) : std::nullopt;
}

void BoardServices::install(toolkit::Ui& ui, const BoardServices& services) {
  ui.memory().insert(kServicesId, services);
}

const BoardServices& BoardServices::of(toolkit::Ui& ui) {
  const BoardServices* s = ui.memory().peek<BoardServices>(kServicesId);
  return s ? *s : kNoServices;
}

void mark_hidden_owner(toolkit::Ui& ui, const std::optional<ParameterOwner>& owner, toolkit::Rect rect) {
  if (!owner) return;
  if (auto hook = BoardServices::of(ui).mark_hidden_owner) hook(ui, *owner, rect);
}

std::optional<toolkit::Color32> highlight_color(toolkit::Ui& ui, TourTarget target) {
  auto hook = BoardServices::of(ui).highlight_color;
  return hook ? hook(ui, target) : std::nullopt;
}

}  // namespace quorvexia::app::ui
