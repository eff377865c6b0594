// What the clip editor's widgets ask for: they append these to the list
// their caller passes down, since they cannot change the show or the
// application themselves. The clip-editor columns take the clip and macro
// edits out right after drawing (take_clip_edits) and apply them to their
// working copy of the edited clip, so the panel shows the new values in the
// same frame; the application shell carries out the rest after the panels.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "app/control_learn/control_learn_manager.hpp"
#include "engine/clip/edit/clip_edit.hpp"

namespace quorvexia::app::ui {

struct UiAction {
  struct ClipEdit {
    engine::clip::ClipEdit edit;
  };
  struct MacroEdit {
    engine::clip::MacroEdit edit;
    std::uint64_t link_index = 0;
  };
  struct ControlLearn {
    ControlLearnAction action;
  };
  // The envelope modulator to trigger on the edited clip's selected layer.
  struct HitEnvelope {
    std::uint64_t modulator_id = 0;
  };
  struct DismissModulationDragHint {};
  struct ResetPhase {
    engine::clip::ParameterOwner owner;
  };
  struct ResetNodePhasor {
    std::uint64_t node_stable_id = 0;
  };
  // The settings tab by its number (General 0 … About 6).
  struct OpenSettingsTab {
    std::uint8_t tab = 0;
  };
  using Variant = std::variant<ClipEdit, MacroEdit, ControlLearn, HitEnvelope, DismissModulationDragHint, ResetPhase,
                               ResetNodePhasor, OpenSettingsTab>;
  Variant value;

  template <class A>
  requires std::is_constructible_v<Variant, A&&> UiAction(A&& a) : value(std::forward<A>(a)) {}
  UiAction(const UiAction&);
  UiAction(UiAction&&) noexcept;
  UiAction& operator=(const UiAction&);
  UiAction& operator=(UiAction&&) noexcept;
  ~UiAction();
};

namespace action {

// Applies the clip and macro edits of `actions` to `working`, in list order,
// and removes them from the list whether they applied or not; every other
// action stays, in its order. Returns the edits that applied (a macro edit
// as the clip edit built from it).
std::vector<engine::clip::ClipEdit> take_clip_edits(std::vector<UiAction>& actions, engine::clip::Clip& working);

// Applies one edit to the working clip. A refused edit is logged as a
// warning and leaves the clip as the edit's checks leave it; an applied
// macro assignment reports the usage event "macro_assigned".
bool apply_working_edit(engine::clip::Clip& working, const engine::clip::ClipEdit& edit);

}  // namespace action

}  // namespace quorvexia::app::ui
