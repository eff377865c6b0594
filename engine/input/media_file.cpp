#include "engine/input/media_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <sys/stat.h>

#include <fmt/format.h>

namespace quorvexia::engine::input {

std::string media_budget_exceeded_message() {
  return fmt::format("Prepared media exceeds the {} MiB memory budget", kMediaBudgetBytes >> 20);
}

std::expected<std::vector<std::uint8_t>, MediaFileError> read_media_file(const std::string& path) {
  using Kind = MediaFileError::Kind;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return std::unexpected(MediaFileError{Kind::NotFound, std::strerror(ENOENT)});
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::unexpected(MediaFileError{Kind::Io, std::strerror(errno)});
  // Measure the opened file itself, so that the size checked is the size read.
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0)
    return std::unexpected(MediaFileError{Kind::Io, std::strerror(errno)});
  if (S_ISDIR(info.st_mode)) return std::unexpected(MediaFileError{Kind::Io, std::strerror(EISDIR)});
  const auto size = static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size);
  if (size > kMediaBudgetBytes) return std::unexpected(MediaFileError{Kind::TooLarge, {}});
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (got != bytes.size()) {
    if (std::ferror(file.get())) return std::unexpected(MediaFileError{Kind::Io, std::strerror(errno)});
    bytes.resize(got);  // the file shrank while it was read
  }
  return bytes;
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
