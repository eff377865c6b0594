#pragma once

// Reading a file whole without trusting what the path names: opening never
// waits (a FIFO or a device answers at once), only a regular file is read,
// one above the caller's limit is refused before anything is taken, and the
// read stops at the size measured on the opened file itself, so a file that
// grows meanwhile cannot make it read for ever.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvexia::engine {

// The largest project document a project file may hold.
inline constexpr std::uint64_t kProjectFileLimit = std::uint64_t{1} << 30;  // 1 GiB
// The largest configuration or marker file read whole.
inline constexpr std::uint64_t kSettingsFileLimit = std::uint64_t{64} << 20;  // 64 MiB

struct WholeFileError {
  enum class Kind : std::uint8_t {
    System,      // opening or reading failed; a folder is EISDIR
    NotRegular,  // a FIFO, a device or a socket
    TooLarge,
  };
  Kind kind = Kind::System;
  int system_error = 0;    // System: the errno value
  std::uint64_t size = 0;  // TooLarge: the file's size in bytes
  std::uint64_t limit = 0;

  // System: the system's text ("No such file or directory", "Is a
  // directory"). NotRegular: "{path} is not a regular file". TooLarge:
  // "{path} is larger than {limit} ({size} bytes)", the limit in MiB when it
  // is a whole number of them.
  std::string message(const std::filesystem::path& path) const;
};

// The file's bytes; any file above `limit` bytes is refused unread.
std::expected<std::string, WholeFileError> read_whole_file(const std::filesystem::path& path,
                                                           std::uint64_t limit);
std::expected<std::vector<std::uint8_t>, WholeFileError> read_whole_file_bytes(
    const std::filesystem::path& path, std::uint64_t limit);

}  // namespace quorvexia::engine
