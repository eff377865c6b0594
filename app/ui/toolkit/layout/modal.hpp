// A modal dialog's host: dims everything below, blocks the pointer for the
// lower layers, and reports what the dialog's owner decides on: a click on
// the backdrop (pressed and released outside the dialog) and Escape (taken
// from the input queue, so nothing else in the frame acts on it).
//
//   ModalHost modal(ui, kDialog, dialog_rect, theme.backdrop);
//   ... dialog content in modal.lay() ...
//   if (modal.escape() || modal.backdrop_clicked()) close();
#pragma once

#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/color.hpp"

namespace quorvexia::app::ui::toolkit {

class Ui;

class ModalHost {
 public:
  ModalHost(Ui& ui, Id id, Rect dialog, Color32 dim, float padding = 0.0f);
  ~ModalHost();
  ModalHost(const ModalHost&) = delete;
  ModalHost& operator=(const ModalHost&) = delete;

  bool backdrop_clicked() const { return backdrop_clicked_; }
  bool escape() const { return escape_; }
  Lay& lay() { return lay_; }
  Rect dialog() const { return dialog_; }

 private:
  Ui& ui_;
  Id id_;
  Rect dialog_;
  Lay lay_;
  bool backdrop_clicked_ = false;
  bool escape_ = false;
};

}  // namespace quorvexia::app::ui::toolkit
