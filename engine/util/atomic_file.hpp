// Replacing a file in one piece: the bytes go to a hidden, uniquely named
// temporary file beside the target, are flushed to the device and renamed
// onto the target, so the target holds either its old or its new content.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvexia::engine {

// The steps of a replacement, in order.
enum class AtomicWriteStep : std::uint8_t { Create, Write, Flush, Rename, FlushFolder };

struct AtomicWriteOptions {
  // Permission bits of the new file before the process's file-creation mask.
  unsigned mode = 0666;
  // Flushes the folder after the rename, so the new name itself survives a
  // power cut.
  bool flush_folder = false;
  // Tests only: called before each step; an error it returns fails that step
  // as the system would have.
  std::function<std::error_code(AtomicWriteStep)> fault;
};

// A failed replacement: the system's error and its display text ("missing
// file name", "could not create unique temporary file", or the system's own).
struct AtomicWriteError {
  std::error_code code;
  std::string text;
};

// Writes `bytes` to `path` through a temporary file named
// ".{file name}.{random u64}.tmp" in the target's folder (up to 100 names are
// tried). A failure removes the temporary file and leaves the target as it
// was.
std::expected<void, AtomicWriteError> write_file_atomically(const std::filesystem::path& path,
                                                            std::string_view bytes,
                                                            const AtomicWriteOptions& options = {});

}  // namespace quorvexia::engine
