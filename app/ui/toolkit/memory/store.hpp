// Saving the persisted part of widget memory in the window-state folder:
// after a change, at most every five seconds, and once more at exit.
//
// Thread ownership: the GUI thread only. A save writes a small file through
// a temporary and a rename.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ui/toolkit/core/clock.hpp"

namespace quorvexia::app::ui::toolkit {

class UiMemory;

class MemoryStore {
 public:
  static constexpr Duration kSaveInterval = std::chrono::seconds(5);
  static constexpr const char* kFileName = "ui_memory.json";

  explicit MemoryStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::filesystem::path file() const { return folder_ / kFileName; }

  // Reads the file into `memory`; a missing file is an empty memory. A file
  // that cannot be read is reported and left alone.
  std::expected<void, std::string> load(UiMemory& memory);
  // Saves when the persisted part may have changed and the last save is at
  // least kSaveInterval old. Returns whether it wrote.
  std::expected<bool, std::string> save_if_due(UiMemory& memory, TimePoint now);
  // Saves now if anything changed since the last save (at exit).
  std::expected<bool, std::string> save_now(UiMemory& memory);

 private:
  std::filesystem::path folder_;
  std::optional<TimePoint> last_save_;
  std::uint64_t saved_generation_ = 0;
  std::string saved_text_;
};

}  // namespace quorvexia::app::ui::toolkit
