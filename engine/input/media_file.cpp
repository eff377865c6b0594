#include "engine/input/media_file.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "engine/util/whole_file.hpp"

namespace quorvexia::engine::input {

std::string media_budget_exceeded_message() {
  return fmt::format("Prepared media exceeds the {} MiB memory budget", kMediaBudgetBytes >> 20);
}

std::expected<std::vector<std::uint8_t>, MediaFileError> read_media_file(const std::string& path) {
  using Kind = MediaFileError::Kind;
  auto bytes = read_whole_file_bytes(path, kMediaBudgetBytes);
  if (bytes) return std::move(*bytes);
  const WholeFileError& error = bytes.error();
  switch (error.kind) {
    case WholeFileError::Kind::TooLarge:
      return std::unexpected(MediaFileError{Kind::TooLarge, {}});
    case WholeFileError::Kind::NotRegular:
      return std::unexpected(MediaFileError{Kind::Io, "Not a regular file"});
    case WholeFileError::Kind::System:
      break;
  }
  const bool missing = error.system_error == ENOENT || error.system_error == ENOTDIR;
  const Kind kind = missing ? Kind::NotFound : Kind::Io;
  return std::unexpected(MediaFileError{kind, std::strerror(error.system_error)});
}

std::string describe(const MediaFileError& error, const std::string& path, std::string_view io_template) {
  switch (error.kind) {
    case MediaFileError::Kind::NotFound:
      return fmt::format("File not found: {}", path);
    case MediaFileError::Kind::TooLarge:
      return media_budget_exceeded_message();
    case MediaFileError::Kind::Io:
      break;
  }
  return fmt::format(fmt::runtime(io_template), fmt::arg("path", path),
                     fmt::arg("reason", error.system_text));
}

}  // namespace quorvexia::engine::input
