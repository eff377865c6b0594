// Undo capture of GUI clip commands: the clips a command may touch are
// copied before it runs and compared afterwards; the difference becomes one
// undo step, which the history may merge with the open step of the same
// gesture.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/write.hpp"
#include "runtime/control/param_id/param_id.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/handlers/command_handlers.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/history.hpp"

namespace quorvexia::runtime {

namespace {

namespace clip = engine::clip;
using C = ClipCommand;
using engine::clip::ClipEdit;

enum class UndoClass : std::uint8_t { Captured, Closes, None };

UndoClass undo_class(const ClipCommand& command) {
  return std::visit(
      [](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, C::SelectClip> || std::is_same_v<T, C::SelectPosition> ||
                      std::is_same_v<T, C::SelectLayer>) {
          return UndoClass::Closes;
        } else if constexpr (std::is_same_v<T, C::ReplaceClip> || std::is_same_v<T, C::ApplyClipEdits> ||
                             std::is_same_v<T, C::PasteClip> || std::is_same_v<T, C::DeleteClip> ||
                             std::is_same_v<T, C::MoveClip> || std::is_same_v<T, C::AddLayer> ||
                             std::is_same_v<T, C::InsertLayer> || std::is_same_v<T, C::AddLayerFromData> ||
                             std::is_same_v<T, C::AddClipAsLayers> || std::is_same_v<T, C::DeleteLayer> ||
                             std::is_same_v<T, C::ExtractLayerToCell> || std::is_same_v<T, C::ExtractLayer> ||
                             std::is_same_v<T, C::MoveLayer> || std::is_same_v<T, C::ConvertLayer> ||
                             std::is_same_v<T, C::ConvertLayerToDraw>) {
          return UndoClass::Captured;
        } else {
          return UndoClass::None;
        }
      },
      command.value);
}

// The subject of a layer property edit: rename, visibility or opacity.
std::optional<UndoSubject> layer_property_subject(const clip::LayerEdit& edit) {
  using L = clip::LayerEdit;
  if (std::holds_alternative<L::SetName>(edit.op)) return UndoSubject::RenameLayer;
  if (std::holds_alternative<L::SetVisibility>(edit.op)) return UndoSubject::LayerVisibility;
  if (std::holds_alternative<L::SetOpacity>(edit.op)) return UndoSubject::LayerOpacity;
  const auto& patch = std::get<L::Patch>(edit.op);
  if (patch.name) return UndoSubject::RenameLayer;
  if (patch.visible) return UndoSubject::LayerVisibility;
  if (patch.opacity) return UndoSubject::LayerOpacity;
  return std::nullopt;
}

struct SubjectOf {
  UndoSubject operator()(const C::PasteClip&) const { return UndoSubject::AddClip; }
  UndoSubject operator()(const C::DeleteClip&) const { return UndoSubject::DeleteClip; }
  UndoSubject operator()(const C::MoveClip&) const { return UndoSubject::MoveClip; }
  UndoSubject operator()(const C::AddLayer&) const { return UndoSubject::AddLayer; }
  UndoSubject operator()(const C::InsertLayer&) const { return UndoSubject::AddLayer; }
  UndoSubject operator()(const C::AddLayerFromData&) const { return UndoSubject::AddLayer; }
  UndoSubject operator()(const C::AddClipAsLayers&) const { return UndoSubject::AddLayers; }
  UndoSubject operator()(const C::DeleteLayer&) const { return UndoSubject::DeleteLayer; }
  UndoSubject operator()(const C::ExtractLayerToCell&) const { return UndoSubject::ExtractLayer; }
  UndoSubject operator()(const C::ExtractLayer&) const { return UndoSubject::ExtractLayer; }
  UndoSubject operator()(const C::MoveLayer&) const { return UndoSubject::MoveLayer; }
  UndoSubject operator()(const C::ConvertLayer&) const { return UndoSubject::ConvertToNodes; }
  UndoSubject operator()(const C::ConvertLayerToDraw&) const { return UndoSubject::ConvertToDrawLayer; }
  UndoSubject operator()(const C::ApplyClipEdits& c) const {
    if (!c.edits.empty()) {
      if (const auto* layer = std::get_if<clip::ClipEdit::Layer>(&c.edits.front().edit)) {
        if (auto s = layer_property_subject(layer->op)) return *s;
      }
    }
    return UndoSubject::EditClip;
  }
  UndoSubject operator()(const auto&) const { return UndoSubject::EditClip; }
};

UndoSubject subject_of(const ClipCommand& command) { return std::visit(SubjectOf{}, command.value); }

// Edits after which no later edit may merge into the same step: adding or
// removing a node, the modulator and routing changes that add or remove
// something, and macro assignments added, cleared or widened.
bool is_grouping_boundary(const clip::ClipEdit& edit) {
  if (const auto* g = std::get_if<clip::ClipEdit::Graph>(&edit.edit)) {
    return std::holds_alternative<clip::GraphEdit::AddNode>(g->op.op) ||
           std::holds_alternative<clip::GraphEdit::RemoveNode>(g->op.op);
  }
  if (const auto* m = std::get_if<clip::ClipEdit::Modulation>(&edit.edit)) {
    constexpr std::array<bool, 9> kBoundary = {true, true, true, false, true, true, true, false, true};
    const std::size_t i = m->edit.edit.index();
    return i < kBoundary.size() && kBoundary[i];
  }
  if (const auto* m = std::get_if<clip::ClipEdit::Macro>(&edit.edit)) {
    const std::size_t i = m->op.op.index();
    return i == 1 || i == 2 || i == 5;
  }
  return false;
}

// The clip ids whose before and after a command compares.
struct AffectedIds {
  const Pipeline& p;
  std::vector<std::uint64_t> operator()(const C::ReplaceClip& c) const { return {c.clip.id}; }
  std::vector<std::uint64_t> operator()(const C::PasteClip& c) const { return {c.clip.id}; }
  std::vector<std::uint64_t> operator()(const C::AddClipAsLayers& c) const { return {c.target_clip_id}; }
  std::vector<std::uint64_t> operator()(const C::MoveClip& c) const {
    std::vector<std::uint64_t> ids{c.clip_id};
    for (const auto& other : p.clips) {
      if (other.id != c.clip_id && other.row == c.row && other.column == c.column) ids.push_back(other.id);
    }
    return ids;
  }
  std::vector<std::uint64_t> operator()(const auto& c) const {
    if constexpr (requires { c.clip_id; }) {
      if constexpr (std::is_same_v<std::decay_t<decltype(c.clip_id)>, std::uint64_t>) return {c.clip_id};
    }
    return {};
  }
};

std::vector<std::uint64_t> affected_ids(const Pipeline& p, const ClipCommand& command) {
  return std::visit(AffectedIds{p}, command.value);
}

ClipSnapshot snapshot(const clip::Clip* c) { return c ? std::make_shared<const clip::Clip>(*c) : nullptr; }

UndoSelection selection_now(const Pipeline& p) { return UndoSelection{p.selected_cell, p.selected_layer}; }

constexpr std::array<std::pair<clip::OwnerKind, clip::ComponentOwner>, 13> kDetailOwners = {{
    {clip::OwnerKind::XOscillator, clip::ComponentOwner::XOscillator},
    {clip::OwnerKind::YOscillator, clip::ComponentOwner::YOscillator},
    {clip::OwnerKind::ZOscillator, clip::ComponentOwner::ZOscillator},
    {clip::OwnerKind::Color, clip::ComponentOwner::Color},
    {clip::OwnerKind::Dotter, clip::ComponentOwner::Dotter},
    {clip::OwnerKind::Transform, clip::ComponentOwner::Transform},  // the output
    {clip::OwnerKind::Camera, clip::ComponentOwner::Camera},
    {clip::OwnerKind::Duplicator, clip::ComponentOwner::Duplicator},
    {clip::OwnerKind::File, clip::ComponentOwner::File},
    {clip::OwnerKind::Shape, clip::ComponentOwner::Shape},
    {clip::OwnerKind::DotColor, clip::ComponentOwner::DotColor},
    {clip::OwnerKind::Text, clip::ComponentOwner::Text},
    {clip::OwnerKind::Mask, clip::ComponentOwner::Mask},
}};

// What an Edit Clip step changed: the first node graph that describes a
// change, else the first component parameter whose value differs.
std::optional<EditTarget> edit_detail(const clip::Clip& before, const clip::Clip& after) {
  for (const auto& layer : after.layers) {
    const auto* old = before.layers.find(layer.id);
    if (!old) continue;
    const auto* g_after = layer.content.graph();
    const auto* g_before = old->content.graph();
    if (!g_after || !g_before) continue;
    if (auto change = engine::graph::NodeGraph::describe_change(*g_before, *g_after))
      return EditTarget{*change};
  }
  const auto all = clip::LayerScope::all();
  for (const auto& [kind, component] : kDetailOwners) {
    for (clip::ParameterType param : all_parameter_types()) {
      const auto target = clip::WriteTarget::component(component, param);
      const auto a = clip::read_param(before, all, target);
      if (!a) continue;
      const auto b = clip::read_param(after, all, target);
      if (!b) continue;
      if (std::bit_cast<std::uint32_t>(*a) != std::bit_cast<std::uint32_t>(*b))
        return EditTarget{ParameterTarget{clip::ParameterOwner::of(kind), param}};
    }
  }
  return std::nullopt;
}

// A graph change that is a value edit (a node's configuration, an input's
// value, nodes moved) may merge with the edits around it; any other is a
// step of its own.
bool is_structural_graph_change(const EditTarget& detail) {
  const auto* change = std::get_if<engine::graph::GraphChange>(&detail);
  if (!change) return false;
  return !(change->is<engine::graph::GraphChange::EditConfig>() ||
           change->is<engine::graph::GraphChange::EditInput>() ||
           change->is<engine::graph::GraphChange::MoveNodes>());
}

}  // namespace

void CommandHandlers::handle_clip_command(Pipeline& p, ClipCommand command,
                                          std::optional<std::uint64_t> gesture) {
  switch (undo_class(command)) {
    case UndoClass::Closes:
      p.undo_history->finalize_open();
      dispatch_clip_command(p, std::move(command));
      return;
    case UndoClass::None:
      dispatch_clip_command(p, std::move(command));
      return;
    case UndoClass::Captured:
      break;
  }

  bool standalone = false;
  if (const auto* batch = std::get_if<C::ApplyClipEdits>(&command.value)) {
    if (std::ranges::any_of(batch->edits, is_grouping_boundary)) {
      p.undo_history->finalize_open();
      standalone = true;
    }
  }
  const UndoSubject subject = subject_of(command);
  const auto started = p.clock().now();
  const std::vector<std::uint64_t> ids = affected_ids(p, command);
  std::vector<ClipSnapshot> before;
  before.reserve(ids.size());
  for (std::uint64_t id : ids) before.push_back(snapshot(p.find_clip(id)));
  std::vector<std::uint64_t> grid_ids;
  grid_ids.reserve(p.clips.size());
  for (const auto& c : p.clips) grid_ids.push_back(c.id);
  std::ranges::sort(grid_ids);
  std::vector<engine::TimelineClip> placements;
  if (const auto* del = std::get_if<C::DeleteClip>(&command.value)) {
    for (const auto& t : p.timeline_clips)
      if (t.clip_id == del->clip_id) placements.push_back(t);
  }
  const UndoSelection selection_before = selection_now(p);

  dispatch_clip_command(p, std::move(command));

  ClipsPayload payload;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ClipSnapshot after = snapshot(p.find_clip(ids[i]));
    if (!before[i] && !after) continue;
    payload.deltas.push_back(ClipDelta{before[i], std::move(after), {}, ids[i]});
  }
  for (const auto& c : p.clips) {
    if (std::ranges::binary_search(grid_ids, c.id) || std::ranges::find(ids, c.id) != ids.end()) continue;
    payload.deltas.push_back(ClipDelta{nullptr, snapshot(&c), {}, c.id});
  }
  retain_changed_deltas(payload.deltas);
  if (payload.deltas.empty()) return;
  if (!placements.empty()) {
    for (auto& d : payload.deltas) {
      if (!d.after) d.timeline_clips = placements;
    }
  }
  if (subject == UndoSubject::EditClip && payload.deltas.size() == 1 && payload.deltas[0].before &&
      payload.deltas[0].after) {
    payload.target = edit_detail(*payload.deltas[0].before, *payload.deltas[0].after);
    if (payload.target && is_structural_graph_change(*payload.target)) standalone = true;
  }

  std::optional<MergeKey> key;
  if (gesture) key = MergeKey{MergeKey::Clip{*gesture}, gesture};
  if (standalone) p.undo_history->finalize_open();
  p.undo_history->record(std::move(key), subject, UndoPayload(std::move(payload)), selection_before,
                        selection_now(p), started);
  if (standalone) p.undo_history->finalize_open();
}

}  // namespace quorvexia::runtime
