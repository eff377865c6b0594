// Macro edits of a clip: turning a knob, assigning a parameter or node input
// to a link with its natural range, and changing or clearing one
// assignment.
#include <algorithm>
#include <cmath>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/graph/schema/port_schema.hpp"

namespace quorvexia::engine::clip {

namespace {

using Result = std::expected<EditOutcome, ClipEditError>;

Result macro_refused(ClipEditError e) { return std::unexpected(std::move(e)); }

// The checks of an assignment, in order; none when it may go ahead.
std::optional<ClipEditError> assignment_refusal(const Clip& clip, const MacroTarget& target,
                                                std::uint64_t layer_id) {
  const Layer* layer = clip.layers.find(layer_id);
  if (!layer) return ClipEditError::LayerNotFound{};
  if (const MacroOwner* owner = target.modulator_owner()) {
    const auto& mods = clip.modulation.modulators;
    if (std::ranges::find(mods, owner->modulator_id, &Modulator::id) == mods.end())
      return ClipEditError::ModulatorNotFound{};
  }
  const auto* input = std::get_if<MacroTarget::NodeInput>(&target.target);
  if (!input) return std::nullopt;
  const graph::NodeGraph* g = layer->content.graph();
  if (!g) return ClipEditError::NotAGraphLayer{};
  const auto index = g->index_for_stable_id(input->node_stable_id);
  if (!index) return ClipEditError::Graph{graph::GraphError::MissingStableId{input->node_stable_id}};
  const graph::NodeSchema schema = graph::schema_for(g->nodes()[*index].kind);
  const auto i = schema.input_index(input->input_key);
  if (!i) {
    std::vector<std::string> available;
    for (const graph::InputSpec& spec : schema.inputs) available.emplace_back(spec.key);
    return ClipEditError::Graph{
        graph::GraphError::UnknownInputKey{input->node_stable_id, input->input_key, std::move(available)}};
  }
  // A macro drives numbers: frame and colour inputs take none.
  if (schema.inputs[*i].port_type != graph::PortType::Scalar) return ClipEditError::TargetRejected{};
  return std::nullopt;
}

}  // namespace

std::expected<EditOutcome, ClipEditError> apply_macro_edit(Clip& clip, std::size_t link,
                                                           const MacroEdit& edit) {
  if (link >= clip.macros.links.size()) return macro_refused(ClipEditError::TargetRejected{});
  Macros& macros = clip.macros;
  using M = MacroEdit;
  if (const auto* set = std::get_if<M::SetValue>(&edit.op)) {
    if (!std::isfinite(set->value) || set->value < 0.0f || set->value > 1.0f)
      return macro_refused(ClipEditError::TargetRejected{});
    clip.apply_macro_value(link, set->value);
  } else if (const auto* assign = std::get_if<M::Assign>(&edit.op)) {
    if (auto refusal = assignment_refusal(clip, assign->target, assign->layer_id))
      return macro_refused(*refusal);
    const auto bounds = clip.macro_target_bounds(assign->target, assign->layer_id);
    const std::array<float, 2> range = bounds.value_or(std::array<float, 2>{0.0f, 1.0f});
    if (macros.assign_param_with_range(link, assign->target, assign->layer_id, range))
      if (auto knob = macros.links[link].calculate_reverse_sync_value(clip)) macros.links[link].value = *knob;
  } else if (const auto* clear = std::get_if<M::Clear>(&edit.op)) {
    if (!macros.clear_slot(link, clear->slot)) return macro_refused(ClipEditError::MacroAssignmentNotFound{});
  } else if (const auto* range = std::get_if<M::SetRange>(&edit.op)) {
    if (!std::isfinite(range->range[0]) || !std::isfinite(range->range[1]))
      return macro_refused(ClipEditError::TargetRejected{});
    const auto i = macros.slot_position(link, range->slot);
    if (!i) return macro_refused(ClipEditError::MacroAssignmentNotFound{});
    macros.links[link].params[*i].range = range->range;
  } else if (const auto* inverted = std::get_if<M::SetInverted>(&edit.op)) {
    const auto i = macros.slot_position(link, inverted->slot);
    if (!i) return macro_refused(ClipEditError::MacroAssignmentNotFound{});
    macros.links[link].params[*i].inverted = inverted->inverted;
  } else if (const auto* all = std::get_if<M::SetAllLayers>(&edit.op)) {
    if (all->slot.target.is_node_input() || all->slot.target.modulator_owner())
      return macro_refused(ClipEditError::TargetRejected{});
    const auto i = macros.slot_position(link, all->slot);
    if (!i) return macro_refused(ClipEditError::MacroAssignmentNotFound{});
    if (!all->all_layers && !clip.layers.find(macros.links[link].params[*i].layer_id))
      return macro_refused(ClipEditError::LayerNotFound{});
    macros.set_all_layers(link, *i, all->all_layers);
  }
  return EditOutcome{};
}

}  // namespace quorvexia::engine::clip
