// Popups anchored to a widget. A click on the anchor opens the popup and a
// click on the anchor of an open popup closes it; a press anywhere outside
// the popup and its anchor closes it too, unless the popup is sticky. The
// popup sits on the anchor's preferred side with a gap and moves to the
// opposite side when it would leave the screen there.
//
//   const Response button = ui.interact(rect, kMenuButton, Sense::click());
//   if (Popup popup{ui, kMenu, button, {.width = 180}}) {
//     Lay& lay = popup.lay();
//     ...
//   }
#pragma once

#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/input/response.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {

class Ui;

enum class Side : unsigned char { Below, Above, Right, Left };

struct PopupOptions {
  float gap = 4.0f;
  float width = 200.0f;
  Side side = Side::Below;
  // Outside clicks leave a sticky popup open (only its anchor or close() shut it).
  bool sticky = false;
  float padding = 6.0f;
  float spacing = 4.0f;
  Color32 background = Color32::transparent();
  Color32 border = Color32::transparent();
  float rounding = 0.0f;
};

class Popup {
 public:
  Popup(Ui& ui, Id id, const Response& anchor, const PopupOptions& options);
  ~Popup();
  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

  explicit operator bool() const { return open_; }
  // Where the content goes (valid while open).
  Lay& lay() { return lay_; }
  Rect rect() const { return rect_; }

  static bool is_open(Ui& ui, Id id);
  static void open(Ui& ui, Id id);
  static void close(Ui& ui, Id id);
  // Where a popup of `size` goes next to `anchor` on `screen`.
  static Rect place(Rect anchor, Vec2 size, const PopupOptions& options, Rect screen);

 private:
  Ui& ui_;
  Id id_;
  bool open_ = false;
  Rect rect_;
  Lay lay_;
  float padding_ = 0.0f;
};

}  // namespace quorvexia::app::ui::toolkit
