// The notice an undo or redo leaves for the GUI ("Undo Move Clip", "Undo
// Assign Output — output stopped").
#pragma once

#include <cstdint>
#include <string>

namespace quorvexia::runtime {

enum class OutputChange : std::uint8_t { Resumed = 0, Stopped = 1, None = 2 };

struct UndoNotice {
  std::string subject;
  bool redo = false;
  OutputChange output_change = OutputChange::None;

  // "Undo {subject}" or "Redo {subject}", with " — output resumed" or
  // " — output stopped" when the step changed whether output flows.
  std::string message() const;

  friend bool operator==(const UndoNotice&, const UndoNotice&) = default;
};

}  // namespace quorvexia::runtime
