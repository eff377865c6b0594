// Switching the learn modes and selecting their targets.

#include "app/control_learn/learn_state.hpp"

#include <type_traits>
#include <variant>

namespace quorvexia::app {

void remember_selection_context(const runtime::ControlTarget& target, std::optional<std::uint64_t>& group,
                                std::optional<std::size_t>& layer) {
  namespace t = runtime::target;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, t::SelectedClip>) {
          group.reset();
        } else if constexpr (std::is_same_v<V, t::SelectedClipLayer>) {
          group.reset();
          layer = v.layer;
        } else if constexpr (std::is_same_v<V, t::OutputGroup> || std::is_same_v<V, t::OutputGroupFx> ||
                             std::is_same_v<V, t::OutputGroupFxRecall>) {
          group = v.group;
          layer.reset();
        } else if constexpr (std::is_same_v<V, t::SelectedOutputGroup> ||
                             std::is_same_v<V, t::SelectedOutputGroupFx> ||
                             std::is_same_v<V, t::SelectedOutputGroupFxRecall>) {
          layer.reset();
        } else {
          group.reset();
          layer.reset();
        }
      },
      target.value);
}

void MidiLearnState::toggle() {
  enabled = !enabled;
  if (enabled) return;
  selected.reset();
  listening = false;
  learned_event.reset();
  last_learned_target.reset();
}

void MidiLearnState::select(runtime::ControlTarget target) {
  remember_selection_context(target, remembered_group, remembered_layer);
  selected = std::move(target);
  listening = true;
}

void OscLearnState::toggle() {
  enabled = !enabled;
  if (enabled) return;
  selected.reset();
  learned_event.reset();
  last_learned_target.reset();
}

void OscLearnState::select(runtime::ControlTarget target) {
  remember_selection_context(target, remembered_group, remembered_layer);
  selected = std::move(target);
}

}  // namespace quorvexia::app
