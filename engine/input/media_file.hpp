#pragma once

// Reading a media file whole, refused before any byte is read when it could
// not fit the memory that prepared media may retain.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::engine::input {

// Memory that media prepared in the background may retain, process-wide.
inline constexpr std::uint64_t kMediaBudgetBytes = 536870912;  // 512 MiB

// "Prepared media exceeds the 512 MiB memory budget".
std::string media_budget_exceeded_message();

struct MediaFileError {
  enum class Kind : std::uint8_t { NotFound, TooLarge, Io };
  Kind kind = Kind::Io;
  std::string system_text;  // the operating system's reason (NotFound and Io)
};

// The file's bytes. Nothing at the path is NotFound; a file above the media
// budget is TooLarge and never read; a FIFO, device or socket is Io ("Not a
// regular file") and never waited on.
std::expected<std::vector<std::uint8_t>, MediaFileError> read_media_file(const std::string& path);

// The error as one line: the loader's `io_template` (its "{path}" and
// "{reason}" filled with the path and the system's text) for Io, "File not found: {path}" and
// the budget message for the others.
std::string describe(const MediaFileError& error, const std::string& path, std::string_view io_template);

}  // namespace quorvexia::engine::input
