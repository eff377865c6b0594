#pragma once

// An operating-system failure as a value: the errno kind it stands for and
// the text shown to the user (the system's own text, or one of ours for
// checks the program makes itself).

#include <string>

namespace quorvexia::app {

struct IoError {
  int code = 0;  // errno value of the kind (EACCES, ETIMEDOUT, ...)
  std::string message;

  // The system's text for `code`.
  static IoError from_errno(int code);
  // A failure of kind `code` with our own text.
  static IoError custom(int code, std::string message) { return IoError{code, std::move(message)}; }
};

}  // namespace quorvexia::app
