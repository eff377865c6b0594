// Backtraces from glibc: frame function names as the symbol table gives
// them, the file being the binary or library that holds the frame.

#include <execinfo.h>

#include <cstdlib>

#include "telemetry/telemetry.hpp"

namespace quorvexia::telemetry {

std::vector<ExceptionFrame> capture_backtrace_frames() {
  void* addresses[64];
  const int count = ::backtrace(addresses, 64);
  std::vector<ExceptionFrame> frames;
  char** symbols = ::backtrace_symbols(addresses, count);
  if (symbols == nullptr) return frames;
  for (int i = 0; i < count; ++i) {
    // "file(function+0x12) [0xaddr]", function and file either may be empty.
    const std::string text = symbols[i];
    ExceptionFrame frame;
    const auto open = text.find('(');
    const auto plus = text.find_first_of("+)", open == std::string::npos ? 0 : open);
    if (open != std::string::npos) {
      if (open > 0) frame.file = text.substr(0, open);
      if (plus != std::string::npos && plus > open + 1)
        frame.function = text.substr(open + 1, plus - open - 1);
    }
    frames.push_back(std::move(frame));
  }
  std::free(symbols);
  return frames;
}

}  // namespace quorvexia::telemetry
