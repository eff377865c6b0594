// The frame's input events in arrival order. Events pushed while a frame
// runs or between frames belong to the next frame. A view takes an event out
// (take_if) so that no later reader of the same frame sees it: a text field
// takes the Delete it handles and the list below it never deletes a row.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/ui/toolkit/input/events.hpp"

namespace quorvexia::app::ui::toolkit {

class InputQueue {
 public:
  // Out of line: inlined, the event variant's move trips the compiler's
  // uninitialised-use check.
  void push(InputEvent event);
  // Events waiting for the next frame.
  bool has_incoming() const { return !incoming_.empty(); }
  // The waiting events become this frame's; last frame's are dropped.
  void begin_frame() {
    current_.clear();
    std::swap(current_, incoming_);
  }

  std::span<const InputEvent> events() const { return current_; }

  // Removes and returns the first event of this frame for which `pred` holds.
  template <class Pred>
  std::optional<InputEvent> take_if(Pred&& pred) {
    for (auto it = current_.begin(); it != current_.end(); ++it) {
      if (pred(std::as_const(*it))) {
        std::optional<InputEvent> out(std::move(*it));
        current_.erase(it);
        return out;
      }
    }
    return std::nullopt;
  }
  // Takes a press (or repetition) of `key` with exactly `modifiers`.
  bool take_key(Key key, Modifiers modifiers = {}) {
    return take_if([&](const InputEvent& e) {
             const auto* k = std::get_if<KeyEvent>(&e);
             return k && k->pressed && k->key == key && k->modifiers == modifiers;
           })
        .has_value();
  }
  // Whether this frame holds a press of `key` (not taken), any modifiers.
  bool key_pressed(Key key) const {
    for (const InputEvent& e : current_)
      if (const auto* k = std::get_if<KeyEvent>(&e); k && k->pressed && k->key == key) return true;
    return false;
  }

 private:
  std::vector<InputEvent> incoming_;
  std::vector<InputEvent> current_;
};

}  // namespace quorvexia::app::ui::toolkit
