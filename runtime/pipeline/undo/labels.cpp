// Undo labels: the Edit menu's text of a step, decorated with the parameter,
// layer, effect or output group it touched, and the notice's message.
#include <algorithm>
#include <string>

#include "runtime/control/param_id/param_id.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/labels.hpp"

namespace quorvexia::runtime {

namespace {

namespace clip = engine::clip;
using engine::fx::EffectInstance;

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The layer a layer step is about: one removed, else one added, else one
// whose name, visibility, opacity or content changed; the only clip's first
// layer when one side is missing.
const clip::Layer* affected_layer(const ClipDelta& d) {
  if (d.before && d.after) {
    for (const auto& l : d.before->layers)
      if (!d.after->layers.find(l.id)) return &l;
    for (const auto& l : d.after->layers)
      if (!d.before->layers.find(l.id)) return &l;
    for (const auto& l : d.after->layers) {
      const auto* old = d.before->layers.find(l.id);
      if (old->name != l.name || old->visible != l.visible || old->opacity != l.opacity ||
          !(old->content == l.content))
        return &l;
    }
    return nullptr;
  }
  const auto& only = d.before ? d.before : d.after;
  if (only && !only->layers.empty()) return &only->layers.front();
  return nullptr;
}

const EffectInstance* find_named(const std::vector<EffectInstance>& effects, const std::string& name) {
  auto it = std::ranges::find(effects, name, &EffectInstance::name);
  return it == effects.end() ? nullptr : &*it;
}

// The effect an effect step is about.
const EffectInstance* affected_effect(const OutputGroupPayload& p) {
  const auto& before = p.before.chain.effects;
  const auto& after = p.after.chain.effects;
  if (!before.empty() && !after.empty()) {
    for (const auto& e : after)
      if (!find_named(before, e.name)) return &e;
    for (const auto& e : before)
      if (!find_named(after, e.name)) return &e;
    for (const auto& e : after) {
      const auto* old = find_named(before, e.name);
      if (old && !(*old == e)) return &e;
    }
    return nullptr;
  }
  if (!after.empty()) return &after.front();
  if (!before.empty()) return &before.front();
  return nullptr;
}

std::string_view display_name(const EffectInstance& e) { return e.name_override ? *e.name_override : e.name; }

std::string capitalised_words(std::string_view token) {
  std::string out;
  bool start = true;
  for (char ch : token) {
    if (ch == '_') {
      out += ' ';
      start = true;
      continue;
    }
    out += start && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    start = false;
  }
  return out;
}

}  // namespace

std::string param_display(clip::OwnerKind owner, clip::ParameterType param) {
  const auto kind = static_cast<unsigned>(owner);
  if (static_cast<unsigned>(param) == 6) {
    if (kind == 6 || kind == 13) return "Dotter Speed";
    if (kind == 7 || kind == 16) return "Shape Speed";
    return "Speed";
  }
  std::string name = capitalised_words(parameter_token(param));
  if (kind <= 2) return std::string(1, static_cast<char>('X' + kind)) + " " + name;
  return name;
}

std::optional<engine::graph::GraphChange> effect_graph_change(const UndoEntry& entry) {
  const auto* group = entry.payload.get_if<OutputGroupPayload>();
  if (!group) return std::nullopt;
  for (const auto& e : group->after.chain.effects) {
    auto old = std::ranges::find_if(group->before.chain.effects,
                                    [&](const EffectInstance& b) { return b.name == e.name && !(b == e); });
    if (old == group->before.chain.effects.end()) continue;
    if (auto change = engine::graph::NodeGraph::describe_change(old->graph(), e.graph())) return change;
  }
  return std::nullopt;
}

std::string UndoNotice::message() const {
  std::string out = redo ? "Redo " : "Undo ";
  out += subject;
  if (output_change == OutputChange::Resumed) out += " \u2014 output resumed";
  if (output_change == OutputChange::Stopped) out += " \u2014 output stopped";
  return out;
}

std::string Pipeline::undo_subject(const UndoEntry& entry) const {
  const auto code = static_cast<unsigned>(entry.subject);
  const std::string plain(plain_label(entry.subject));
  const auto* clips = entry.payload.get_if<ClipsPayload>();
  const auto* group = entry.payload.get_if<OutputGroupPayload>();

  if (entry.subject == UndoSubject::EditClip) {
    if (clips && clips->target) {
      if (const auto* param = std::get_if<ParameterTarget>(&*clips->target))
        return "Edit " + param_display(param->owner.kind, param->param);
      return std::get<engine::graph::GraphChange>(*clips->target).label();
    }
    return plain;
  }
  if (code >= 1 && code <= 3) {
    if (clips && clips->deltas.size() >= 2) {
      static constexpr std::array<std::string_view, 3> kVerbs = {"Add", "Delete", "Move"};
      return std::string(kVerbs[code - 1]) + " " + std::to_string(clips->deltas.size()) + " Clips";
    }
    return plain;
  }
  if (code >= 4 && code <= 13) {
    if (clips && !clips->deltas.empty()) {
      if (const auto* layer = affected_layer(clips->deltas.front())) return plain + " " + quoted(layer->name);
    }
    return plain;
  }
  if (entry.subject == UndoSubject::AssignOutput || entry.subject == UndoSubject::ClearOutput) {
    if (group) {
      const auto groups = output_groups->groups();
      auto it = std::ranges::find(groups, group->after.group_id, &output_group::OutputGroup::id);
      if (it != groups.end()) {
        return (entry.subject == UndoSubject::AssignOutput ? "Assign \u2192 " : "Clear ") + quoted(it->name);
      }
    }
    return plain;
  }
  if (code >= 16 && code <= 22 && entry.subject != UndoSubject::ReorderEffects) {
    const EffectInstance* effect = group ? affected_effect(*group) : nullptr;
    if (!effect) return plain;
    const std::string name = quoted(display_name(*effect));
    switch (entry.subject) {
      case UndoSubject::AddEffect:
        return "Add " + name;
      case UndoSubject::RemoveEffect:
        return "Remove " + name;
      case UndoSubject::ToggleEffect:
        return "Toggle " + name;
      case UndoSubject::RenameEffect:
        return "Rename " + name;
      case UndoSubject::EditEffect:
        return "Edit " + name;
      default:
        if (auto change = effect_graph_change(entry)) return change->label() + " in " + name;
        return "Edit " + name + " Graph";
    }
  }
  if (entry.subject == UndoSubject::EditBeatGrid) {
    if (const auto* timeline = entry.payload.get_if<TimelinePayload>()) {
      const auto& after = timeline->after.tempo_adoption;
      if (after && after != timeline->before.tempo_adoption) return "Sync to song";
    }
    return plain;
  }
  return plain;
}

}  // namespace quorvexia::runtime
