// The keyboard shortcuts' actions, which the application shell's keyboard
// handling produces each frame and carries out, and the clipboard commands
// through which an editor takes the frame's copy, cut or paste for itself
// so that no other widget acts on it.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quorvexia::app::ui::toolkit {
class Ui;
}

namespace quorvexia::app::ui {

struct ShortcutAction {
  // A menu-bar command reached through its shortcut, by the menu action's name.
  struct Menu {
    std::string action;
  };
  struct Escape {};
  struct OpenAddModulator {};
  struct FocusOutputGroupIndex {
    std::size_t index = 0;
  };
  struct SendFocusedOutputGroup {};
  struct ClearFocusedOutputGroup {};
  struct CopyClip {};
  struct CutClip {};
  struct PasteClip {
    bool with_keyframes = false;
  };
  struct DeleteClip {};
  struct SelectAllClips {};
  struct ForwardPasteToTextField {};
  struct ForwardCopyToTextField {};
  struct ForwardCutToTextField {};
  struct ForwardUndoToTextField {};
  struct ForwardRedoToTextField {};

  std::variant<Menu, Escape, OpenAddModulator, FocusOutputGroupIndex, SendFocusedOutputGroup, ClearFocusedOutputGroup,
               CopyClip, CutClip, PasteClip, DeleteClip, SelectAllClips, ForwardPasteToTextField,
               ForwardCopyToTextField, ForwardCutToTextField, ForwardUndoToTextField, ForwardRedoToTextField>
      value;
};

// "Escape", "FocusOutputGroupIndex(2)", "PasteClip { with_keyframes: true }",
// "Menu(\"toggle_fullscreen\")".
std::string debug_text(const ShortcutAction& action);

enum class ClipboardCommand : std::uint8_t { Copy = 0, Cut = 1, Paste = 2 };

namespace clipboard {
// Removes this frame's events of the command's kind from the window's input
// (keeping the order of all others) and reports whether there was one.
bool consume(ClipboardCommand command, toolkit::Ui& ui);
}  // namespace clipboard

}  // namespace quorvexia::app::ui
