// The output-group commands. A change of a group's effects or opacity bumps
// the change epoch of each of its lasers after the change; the effect edits
// report whether the project document changed by comparing what they read
// before and after.
#include "runtime/pipeline/handlers/output_group_commands.hpp"

#include <algorithm>

#include "engine/fx/controls.hpp"
#include "engine/util/log.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/effect_graph_and_controls.hpp"
#include "runtime/pipeline/command/output_group_command.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime::handlers {

namespace {

using G = OutputGroupCommand;
using output_group::EffectInstance;

const engine::log::Logger& group_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::output_group");
  return logger;
}

bool group_exists(const Pipeline& p, std::uint32_t group) { return p.output_groups->group(group) != nullptr; }

std::optional<std::uint32_t> existing(const Pipeline& p, std::optional<std::uint32_t> group) {
  if (group && group_exists(p, *group)) return group;
  return std::nullopt;
}

void set_group_clip(Pipeline& p, const G::SetGroupClip& c) {
  group_log().info("Output group {}: set clip {}", c.group,
                   c.clip_id ? fmt::format("Some({})", *c.clip_id) : std::string("None"));
  if (group_exists(p, c.group)) {
    p.last_addressed_output_group = c.group;
    p.services.output_hooks->note_manual_group_clip(p, c.group);
  }
  p.output_groups->set_group_clip_with_fade_source(c.group, c.clip_id, 0, 0, output_group::FadeSource::Direct);
  const bool active = p.output_groups->assignment(c.group).has_value();
  p.services.output_hooks->send_group_button_feedback(p.output_groups->groups(), c.group, active,
                                                      p.selected_output_group);
}

void set_group_opacity(Pipeline& p, const G::SetGroupOpacity& c) {
  if (!group_exists(p, c.group)) return;
  p.output_groups->set_group_opacity(c.group, c.opacity);
  bump_output_group_laser_epochs(p, c.group);
  const float stored = p.output_groups->group(c.group)->opacity;
  p.services.output_hooks->send_group_opacity_feedback(p.output_groups->groups(), c.group,
                                                       p.selected_output_group, stored);
}

void add_output_group(Pipeline& p, G::AddOutputGroup& c) {
  if (p.output_groups->next_group_id() == std::numeric_limits<std::uint32_t>::max()) {
    group_log().warn("Refusing output group creation: ID space exhausted");
    return;
  }
  group_log().info("Adding output group");
  const std::uint32_t id = p.output_groups->add_group();
  if (!p.output_groups->adopt_detached_effects(id)) {
    if (c.effects) {
      for (auto& effect : *c.effects) p.output_groups->add_effect(id, std::move(effect));
    }
  }
  p.services.output_hooks->invalidate_dmx_output_group(id);
  p.output_groups->record_creation(c.token, id);
  p.services.output_hooks->send_group_names(p.output_groups->groups());
  p.services.output_hooks->capture("output_group_created", {});
}

bool remove_output_group(Pipeline& p, std::uint32_t group) {
  group_log().info("Removing output group {}", group);
  bool matters = p.group_dmx_patches->contains(group);
  if (const auto* g = p.output_groups->group(group)) {
    matters = matters || !g->effect_chain.effects.empty() || !g->removed_default_effect_presets.empty();
  }
  p.output_groups->remove_group(group);
  const bool timeline_changed = p.services.output_hooks->remove_output_group_from_timeline(p, group);
  if (timeline_changed) p.marks.timeline_clips = true;
  remove_group_dmx_patch(p, group);
  p.services.output_hooks->invalidate_dmx_output_group(group);

  if (p.selected_output_group == group) {
    p.selected_output_group.reset();
    p.services.output_hooks->send_selected_group_feedback(std::nullopt);
  }
  if (p.last_addressed_output_group == group) p.last_addressed_output_group.reset();
  if (p.focused_output_group == group) {
    p.focused_output_group.reset();
    p.focused_group_clip.reset();
  }
  p.services.output_hooks->send_group_names(p.output_groups->groups());
  refresh_routing_assignments(p);
  return matters || timeline_changed;
}

bool remove_effect(Pipeline& p, const G::RemoveEffect& c) {
  std::vector<std::string> keys;
  if (const auto* g = p.output_groups->group(c.group); g && c.slot < g->effect_chain.effects.size()) {
    for (const auto& control : g->effect_chain.effects[c.slot].controls) keys.push_back(control.key);
  }
  auto removed = p.output_groups->remove_effect(c.group, c.slot);
  if (!removed) return false;
  p.services.output_hooks->invalidate_dmx_output_group(c.group);
  p.marks.timeline_clips = true;
  if (p.services.output_hooks->forget_removed_effect(p, c.group, *removed, keys)) p.marks.cues = true;
  bump_output_group_laser_epochs(p, c.group);
  return true;
}

std::vector<bool> enabled_flags(const Pipeline& p, std::uint32_t group) {
  std::vector<bool> flags;
  if (const auto* g = p.output_groups->group(group)) {
    for (const auto& effect : g->effect_chain.effects) flags.push_back(effect.enabled);
  }
  return flags;
}

bool set_effect_enabled(Pipeline& p, const G::SetEffectEnabled& c) {
  const auto before = enabled_flags(p, c.group);
  p.output_groups->set_effect_enabled(c.group, c.slot, c.enabled);
  const bool changed = enabled_flags(p, c.group) != before;
  if (changed) {
    bump_output_group_laser_epochs(p, c.group);
    send_output_group_fx_feedback(p);
  }
  return changed;
}

const EffectInstance* effect_of(const Pipeline& p, std::uint32_t group, std::size_t slot) {
  const auto* g = p.output_groups->group(group);
  if (!g || slot >= g->effect_chain.effects.size()) return nullptr;
  return &g->effect_chain.effects[slot];
}

// A text field of an effect as read before and after an edit.
template <class Read>
std::optional<std::optional<std::string>> read_effect(const Pipeline& p, std::uint32_t group,
                                                      std::size_t slot, Read read) {
  if (const auto* effect = effect_of(p, group, slot)) return read(*effect);
  return std::nullopt;
}

bool set_name_override(Pipeline& p, G::SetEffectNameOverride& c) {
  auto read = [](const EffectInstance& e) { return e.name_override; };
  const auto before = read_effect(p, c.group, c.slot, read);
  p.output_groups->set_effect_name_override(c.group, c.slot, std::move(c.name));
  const bool changed = read_effect(p, c.group, c.slot, read) != before;
  if (changed) bump_output_group_laser_epochs(p, c.group);
  return changed;
}

bool set_exclusive_group(Pipeline& p, G::SetEffectExclusiveGroup& c) {
  auto read = [](const EffectInstance& e) { return e.exclusive_group; };
  const auto before = read_effect(p, c.group, c.slot, read);
  p.output_groups->set_effect_exclusive_group(c.group, c.slot, std::move(c.exclusive_group));
  return read_effect(p, c.group, c.slot, read) != before;
}

bool set_graph_and_controls(Pipeline& p, G::SetEffectGraphAndControls& c) {
  const auto* effect = effect_of(p, c.group, c.slot);
  if (!effect || !c.content) return false;
  const EffectInstance before = *effect;
  p.output_groups->set_effect_graph_and_controls(c.group, c.slot, std::move(c.content->graph),
                                                std::move(c.content->controls));
  const bool changed = !(*effect_of(p, c.group, c.slot) == before);
  if (changed) {
    p.services.output_hooks->invalidate_dmx_output_group(c.group);
    bump_output_group_laser_epochs(p, c.group);
  }
  return changed;
}

// A control's value read, set and read again; a control missing on both
// reads counts as unchanged.
template <class Read, class Write>
bool set_control(Pipeline& p, std::uint32_t group, std::size_t slot, Read read, Write write) {
  EffectInstance* effect = p.output_groups->effect_for_edit(group, slot);
  if (!effect) return false;
  const auto before = read(*effect);
  if (write(*effect)) {
    p.output_groups->mark_changed();
    bump_output_group_laser_epochs(p, group);
    send_output_group_fx_feedback(p);
  }
  effect = p.output_groups->effect_for_edit(group, slot);
  return effect && read(*effect) != before;
}

bool set_dmx_patch(Pipeline& p, G::SetGroupDmxPatch& c) {
  bool changed = false;
  if (!c.patch || c.patch->is_empty()) {
    changed = remove_group_dmx_patch(p, c.group);
  } else {
    auto found = p.group_dmx_patches->find(c.group);
    if (found == p.group_dmx_patches->end() || !(found->second == *c.patch)) {
      auto patches =
          std::make_shared<std::map<std::uint32_t, engine::project::OgDmxConfig>>(*p.group_dmx_patches);
      (*patches)[c.group] = std::move(*c.patch);
      p.group_dmx_patches = std::move(patches);
      changed = true;
    }
  }
  p.services.output_hooks->invalidate_dmx_output_group(c.group);
  return changed;
}

}  // namespace

bool remove_group_dmx_patch(Pipeline& p, std::uint32_t group) {
  if (!p.group_dmx_patches->contains(group)) return false;
  auto patches =
      std::make_shared<std::map<std::uint32_t, engine::project::OgDmxConfig>>(*p.group_dmx_patches);
  patches->erase(group);
  p.group_dmx_patches = std::move(patches);
  return true;
}

void refresh_routing_assignments(Pipeline& p) { p.services.output_hooks->refresh_routing_assignments(p); }

void send_output_group_fx_feedback(Pipeline& p) {
  p.services.output_hooks->send_output_group_fx_feedback(p.output_groups->groups(), p.selected_output_group);
}

void bump_output_group_laser_epochs(Pipeline& p, std::uint32_t group) {
  const auto* g = p.output_groups->group(group);
  if (!g) return;
  for (std::uint32_t laser : g->laser_ids) p.output.bump_laser_epoch(laser);
}

bool dispatch_output_group_command(Pipeline& p, OutputGroupCommand command) {
  OutputHooks& hooks = *p.services.output_hooks;
  auto& groups = *p.output_groups;
  return std::visit(
      [&](auto& c) -> bool {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, G::SetGroupClip>) {
          set_group_clip(p, c);
        } else if constexpr (std::is_same_v<C, G::SetGroupOpacity>) {
          set_group_opacity(p, c);
        } else if constexpr (std::is_same_v<C, G::SetFocusedOutputGroup>) {
          if (auto group = existing(p, c.group)) {
            p.focused_output_group = group;
            p.last_addressed_output_group = group;
          } else {
            p.focused_output_group.reset();
            p.focused_group_clip.reset();
          }
        } else if constexpr (std::is_same_v<C, G::SetFocusedGroupClip>) {
          if (p.focused_output_group == c.group && group_exists(p, c.group)) {
            p.focused_group_clip = FocusedGroupClip{c.clip_id, c.value, c.group};
          }
        } else if constexpr (std::is_same_v<C, G::ClearFocusedGroupClip>) {
          if (p.focused_group_clip && p.focused_group_clip->clip_id == c.clip_id)
            p.focused_group_clip.reset();
        } else if constexpr (std::is_same_v<C, G::SelectOutputGroup>) {
          p.selected_output_group = existing(p, c.group);
          if (p.selected_output_group) p.last_addressed_output_group = p.selected_output_group;
          hooks.send_selected_group_feedback(p.selected_output_group);
          send_output_group_fx_feedback(p);
        } else if constexpr (std::is_same_v<C, G::SelectGroupClip>) {
          if (auto assigned = groups.assignment(c.group)) {
            (void)p.services.handlers->dispatch_clip_command(
                p, ClipCommand{ClipCommand::SelectClip{assigned->second}});
          }
        } else if constexpr (std::is_same_v<C, G::AddOutputGroup>) {
          add_output_group(p, c);
        } else if constexpr (std::is_same_v<C, G::RemoveOutputGroup>) {
          return remove_output_group(p, c.group);
        } else if constexpr (std::is_same_v<C, G::RenameOutputGroup>) {
          if (groups.rename_group(c.group, std::move(c.name)) && p.selected_output_group == c.group) {
            hooks.send_selected_group_feedback(p.selected_output_group);
          }
          hooks.send_group_names(groups.groups());
        } else if constexpr (std::is_same_v<C, G::AddLaserToGroup>) {
          group_log().info("Adding laser {} to output group {}", c.laser, c.group);
          if (!p.lasers.get_laser(c.laser)) return false;
          groups.add_laser(c.group, c.laser);
          refresh_routing_assignments(p);
          hooks.capture("output_group_modified", {{"action", "add_laser"}});
        } else if constexpr (std::is_same_v<C, G::RemoveLaserFromGroup>) {
          group_log().info("Removing laser {} from output group {}", c.laser, c.group);
          groups.remove_laser(c.group, c.laser);
          refresh_routing_assignments(p);
          hooks.capture("output_group_modified", {{"action", "remove_laser"}});
        } else if constexpr (std::is_same_v<C, G::MoveLaserInGroup>) {
          groups.move_laser(c.group, c.from, c.to);
          refresh_routing_assignments(p);
        } else if constexpr (std::is_same_v<C, G::AddEffect>) {
          if (!c.effect || !groups.add_effect(c.group, std::move(*c.effect))) return false;
          hooks.invalidate_dmx_output_group(c.group);
          bump_output_group_laser_epochs(p, c.group);
          return true;
        } else if constexpr (std::is_same_v<C, G::RemoveEffect>) {
          return remove_effect(p, c);
        } else if constexpr (std::is_same_v<C, G::MoveEffect>) {
          if (!groups.move_effect(c.group, c.from, c.to)) return false;
          hooks.invalidate_dmx_output_group(c.group);
          bump_output_group_laser_epochs(p, c.group);
          return true;
        } else if constexpr (std::is_same_v<C, G::SetEffectEnabled>) {
          return set_effect_enabled(p, c);
        } else if constexpr (std::is_same_v<C, G::SetEffectRetriggerOnEnable>) {
          if (!effect_of(p, c.group, c.slot)) return false;
          const bool changed = groups.set_effect_retrigger_on_enable(c.group, c.slot, c.flag);
          bump_output_group_laser_epochs(p, c.group);
          return changed;
        } else if constexpr (std::is_same_v<C, G::SetEffectNameOverride>) {
          return set_name_override(p, c);
        } else if constexpr (std::is_same_v<C, G::SetEffectExclusiveGroup>) {
          return set_exclusive_group(p, c);
        } else if constexpr (std::is_same_v<C, G::SetEffectGraphAndControls>) {
          return set_graph_and_controls(p, c);
        } else if constexpr (std::is_same_v<C, G::SetEffectControlValue>) {
          return set_control(
              p, c.group, c.slot,
              [&](const EffectInstance& e) { return engine::fx::control_value(e, c.key); },
              [&](EffectInstance& e) { return engine::fx::set_control_value(e, c.key, c.value); });
        } else if constexpr (std::is_same_v<C, G::SetEffectControlColor>) {
          return set_control(
              p, c.group, c.slot,
              [&](const EffectInstance& e) { return engine::fx::control_color(e, c.key); },
              [&](EffectInstance& e) { return engine::fx::set_control_color(e, c.key, c.color); });
        } else if constexpr (std::is_same_v<C, G::SetEffectControlColorRgb8>) {
          return set_control(
              p, c.group, c.slot,
              [&](const EffectInstance& e) { return engine::fx::control_color(e, c.key); },
              [&](EffectInstance& e) {
                return engine::fx::set_control_color_rgb8(e, c.key, engine::fx::Rgb8{c.red, c.green, c.blue});
              });
        } else if constexpr (std::is_same_v<C, G::SetEffectControlSyncRate>) {
          return set_control(
              p, c.group, c.slot,
              [&](const EffectInstance& e) { return engine::fx::control_sync_rate(e, c.key); },
              [&](EffectInstance& e) { return engine::fx::set_control_sync_rate(e, c.key, c.rate); });
        } else if constexpr (std::is_same_v<C, G::SetGroupDmxPatch>) {
          return set_dmx_patch(p, c);
        }
        return false;
      },
      command.value);
}

}  // namespace quorvexia::runtime::handlers
