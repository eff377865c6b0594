#include "app/ui/shortcuts/shortcuts.hpp"

#include <fmt/format.h>

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui {

namespace {

struct Names {
  std::string operator()(const ShortcutAction::Menu& a) const { return fmt::format("Menu(\"{}\")", a.action); }
  std::string operator()(ShortcutAction::Escape) const { return "Escape"; }
  std::string operator()(ShortcutAction::OpenAddModulator) const { return "OpenAddModulator"; }
  std::string operator()(ShortcutAction::FocusOutputGroupIndex a) const {
    return fmt::format("FocusOutputGroupIndex({})", a.index);
  }
  std::string operator()(ShortcutAction::SendFocusedOutputGroup) const { return "SendFocusedOutputGroup"; }
  std::string operator()(ShortcutAction::ClearFocusedOutputGroup) const { return "ClearFocusedOutputGroup"; }
  std::string operator()(ShortcutAction::CopyClip) const { return "CopyClip"; }
  std::string operator()(ShortcutAction::CutClip) const { return "CutClip"; }
  std::string operator()(ShortcutAction::PasteClip a) const {
    return fmt::format("PasteClip {{ with_keyframes: {} }}", a.with_keyframes);
  }
  std::string operator()(ShortcutAction::DeleteClip) const { return "DeleteClip"; }
  std::string operator()(ShortcutAction::SelectAllClips) const { return "SelectAllClips"; }
  std::string operator()(ShortcutAction::ForwardPasteToTextField) const { return "ForwardPasteToTextField"; }
  std::string operator()(ShortcutAction::ForwardCopyToTextField) const { return "ForwardCopyToTextField"; }
  std::string operator()(ShortcutAction::ForwardCutToTextField) const { return "ForwardCutToTextField"; }
  std::string operator()(ShortcutAction::ForwardUndoToTextField) const { return "ForwardUndoToTextField"; }
  std::string operator()(ShortcutAction::ForwardRedoToTextField) const { return "ForwardRedoToTextField"; }
};

toolkit::ClipboardKind kind_of(ClipboardCommand c) {
  switch (c) {
    case ClipboardCommand::Copy: return toolkit::ClipboardKind::Copy;
    case ClipboardCommand::Cut: return toolkit::ClipboardKind::Cut;
    case ClipboardCommand::Paste: return toolkit::ClipboardKind::Paste;
  }
  return toolkit::ClipboardKind::Copy;
}

}  // namespace

std::string debug_text(const ShortcutAction& action) { return std::visit(Names{}, action.value); }

namespace clipboard {

bool consume(ClipboardCommand command, toolkit::Ui& ui) {
  const toolkit::ClipboardKind kind = kind_of(command);
  const auto is_kind = [kind](const toolkit::InputEvent& e) {
    const auto* c = std::get_if<toolkit::ClipboardEvent>(&e);
    return c && c->kind == kind;
  };
  bool any = false;
  while (ui.input().take_if(is_kind)) any = true;
  return any;
}

}  // namespace clipboard

}  // namespace quorvexia::app::ui
