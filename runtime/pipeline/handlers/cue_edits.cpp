// The cue edits.
#include "runtime/pipeline/handlers/cue_edits.hpp"

#include <array>

#include "engine/util/log.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/show_tempo.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& edit_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::cue_edit");
  return logger;
}

engine::CueItem* active_cue(Pipeline& p, std::size_t index) {
  auto* list = p.cues.active_list();
  return list && index < list->items.size() ? &list->items[index] : nullptr;
}

// The active list, made as "List 1" when there is none.
engine::CueList* active_list_on_demand(Pipeline& p) {
  if (auto* list = p.cues.active_list()) return list;
  auto id = p.cues.add_list("List 1");
  if (!id) return nullptr;
  p.cues.set_active(*id);
  return p.cues.active_list();
}

// The current and pending cue follow a removed cue's neighbours.
void adjust_after_removal(CueManager& m, engine::CueState& cues, std::size_t removed) {
  if (auto current = m.current()) {
    if (*current == removed) {
      m.stop(cues);
    } else if (*current > removed) {
      m.set_current(*current - 1);
    }
  }
  if (auto pending = m.pending()) {
    if (*pending == removed) {
      m.set_pending(std::nullopt);
    } else if (*pending > removed) {
      m.set_pending(*pending - 1);
    }
  }
}

struct CueEditVisitor {
  Pipeline& p;
  CueManager& m;

  void operator()(CueEdit::AddCue&) {
    edit_log().info("Adding cue");
    m.add_cue(p.cues);
  }
  void operator()(CueEdit::RemoveCue& e) {
    edit_log().info("Removing cue at index {}", e.index);
    auto* list = p.cues.active_list();
    if (!list || e.index >= list->items.size()) return;
    list->remove_cue(e.index);
    adjust_after_removal(m, p.cues, e.index);
  }
  void operator()(CueEdit::ReorderCue& e) { m.reorder_cue(p.cues, e.from, e.to); }
  void operator()(CueEdit::SetOutputGroupClip& e) {
    m.set_output_group_clip(p.cues, e.index, e.group, e.clip_id);
    p.marks.cues = true;
    apply_cue_assignments(p);
  }
  void operator()(CueEdit::SetOutputGroupClear& e) {
    m.set_output_group_clear(p.cues, e.index, e.group, e.clear);
    p.marks.cues = true;
    apply_cue_assignments(p);
  }
  void operator()(CueEdit::SetCueDuration& e) {
    if (auto* cue = active_cue(p, e.index)) {
      cue->duration = e.seconds;
      cue->hold = false;
    }
  }
  void operator()(CueEdit::SetCueHold& e) {
    if (auto* cue = active_cue(p, e.index)) cue->hold = e.hold;
  }
  void operator()(CueEdit::SetCueFadeIn& e) {
    if (auto* cue = active_cue(p, e.index)) cue->fade_in = e.seconds;
  }
  void operator()(CueEdit::SetCueFadeOut& e) {
    if (auto* cue = active_cue(p, e.index)) cue->fade_out = e.seconds;
  }
  void operator()(CueEdit::SetCueTransition& e) {
    if (auto* cue = active_cue(p, e.index)) cue->transition = e.transition;
  }
  void operator()(CueEdit::SetCueOverride& e) {
    m.set_cue_override(p.cues, e.index, e.target, e.value);
    p.marks.cues = true;
    apply_cue_fx_overrides(p);
  }
  void operator()(CueEdit::SetCueOverrideColor& e) {
    m.set_cue_override_color(p.cues, e.index, e.target, e.color);
    p.marks.cues = true;
    apply_cue_fx_overrides(p);
  }
  void operator()(CueEdit::RemoveCueOverride& e) {
    if (auto* list = p.cues.active_list()) list->remove_cue_override(e.index, e.target);
    m.refresh_overrides_if_applied(p.cues, e.index);
    p.marks.cues = true;
    apply_cue_fx_overrides(p);
  }
  void operator()(CueEdit::SetDefaultDuration& e) {
    if (auto* list = active_list_on_demand(p)) list->default_duration = e.value;
  }
  void operator()(CueEdit::SetDefaultFadeIn& e) {
    if (auto* list = active_list_on_demand(p)) list->default_fade_in = e.value;
  }
  void operator()(CueEdit::SetDefaultFadeOut& e) {
    if (auto* list = active_list_on_demand(p)) list->default_fade_out = e.value;
  }
  void operator()(CueEdit::SetDefaultTransition& e) {
    auto* list = active_list_on_demand(p);
    if (list && e.transition) list->default_transition = *e.transition;
  }
  void operator()(CueEdit::SetDurationMode& e) { m.set_duration_mode(p.cues, e.mode, effective_bpm(p)); }
  void operator()(CueEdit::ToggleLoop&) {
    m.toggle_loop(p.cues);
    p.marks.cues = true;
    send_cue_loop_feedback(p);
  }
  void operator()(CueEdit::SetLoop& e) {
    if (auto* list = p.cues.active_list()) list->loop_enabled = e.on;
    p.marks.cues = true;
    send_cue_loop_feedback(p);
  }
  void operator()(CueEdit::AddCueList& e) {
    edit_log().info("Adding cue list '{}'", e.name);
    auto id = p.cues.add_list(e.name);
    if (!id) return;
    m.set_active_list(p.cues, *id, effective_bpm(p));
    if (p.show.controller_held_cue) {
      release_current_controller_state(p);
      p.show.controller_held_cue = false;
    }
    p.marks.cues = true;
    apply_cue_assignments(p);
    send_cue_feedback(p);
    send_cue_loop_feedback(p);
  }
  void operator()(CueEdit::RemoveCueList& e) {
    edit_log().info("Removing cue list {}", e.list_id);
    m.remove_list(p.cues, e.list_id, effective_bpm(p));
    p.marks.cues = true;
    apply_cue_assignments(p);
  }
  void operator()(CueEdit::RenameCueList& e) { p.cues.rename_list(e.list_id, e.name); }
};

constexpr std::array<std::string_view, 23> kLabels = {"Add Cue",
                                                      "Remove Cue",
                                                      "Reorder Cue",
                                                      "Edit Cue Assignment",
                                                      "Edit Cue Assignment",
                                                      "Edit Cue Timing",
                                                      "Edit Cue Timing",
                                                      "Edit Cue Timing",
                                                      "Edit Cue Timing",
                                                      "Edit Cue Timing",
                                                      "Edit Cue Override",
                                                      "Edit Cue Override",
                                                      "Edit Cue Override",
                                                      "Edit Cue List",
                                                      "Edit Cue List",
                                                      "Edit Cue List",
                                                      "Edit Cue List",
                                                      "Edit Cue List",
                                                      "Edit Cue List",
                                                      "Edit Cue List",
                                                      "Add Cue List",
                                                      "Remove Cue List",
                                                      "Rename Cue List"};

}  // namespace

std::string_view cue_edit_label(const CueEdit& edit) { return kLabels[edit.index()]; }

void apply_cue_edit(Pipeline& p, CueEdit edit) {
  if (p.show.cue_manager) {
    std::visit(CueEditVisitor{p, *p.show.cue_manager}, edit.value);
  } else {
    edit_log().warn("No cue engine; cue edit {} ignored", edit.index());
  }
  p.marks.cues = true;
}

}  // namespace quorvexia::runtime
