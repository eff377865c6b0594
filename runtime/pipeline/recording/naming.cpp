// Project names made safe for file names, still names and their exclusive
// creation.
#include "runtime/pipeline/recording/naming.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

namespace quorvexia::runtime::recording {

std::optional<std::string> sanitize_project_name(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  std::string out;
  out.reserve(name->size());
  for (std::size_t i = 0; i < name->size(); ++i) {
    const auto c = static_cast<unsigned char>((*name)[i]);
    if (c == '.' && i + 1 < name->size() && (*name)[i + 1] == '.') {
      out.push_back('_');
      ++i;
    } else if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) {
      out.push_back('_');
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string generate_still_filename(std::uint64_t column, std::string_view extension,
                                    const std::optional<std::string>& project_name, std::string_view time) {
  if (project_name) return fmt::format("{} Clip {} at {}.{}", *project_name, column + 1, time, extension);
  return fmt::format("Clip {} at {}.{}", column + 1, time, extension);
}

std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return std::string(text, n);
}

std::expected<std::filesystem::path, std::string> create_still_file(const std::filesystem::path& dir,
                                                                    std::string_view file_name) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected(ec.message());
  const std::filesystem::path wanted(file_name);
  // Only the last component is used: the name can never leave the folder.
  const std::string stem = wanted.filename().stem().string();
  const std::string ext = wanted.filename().extension().string();
  for (int n = 1; n < 10000; ++n) {
    const std::string name = n == 1 ? stem + ext : fmt::format("{} ({}){}", stem, n, ext);
    const std::filesystem::path path = dir / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
  }
  return std::unexpected(std::string("no free still name"));
}

}  // namespace quorvexia::runtime::recording
