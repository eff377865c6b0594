#include "engine/input/handler.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quorvexia::engine::input {

namespace {

// The extension after the last dot of the file name, without the dot.
std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return file.substr(dot + 1);
}

bool extension_is(std::string_view ext, std::string_view lower) {
  return ext.size() == lower.size() && std::ranges::equal(ext, lower, [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

}  // namespace

bool is_aiff_file(std::string_view path) {
  const std::string_view ext = extension_of(path);
  return extension_is(ext, "aif") || extension_is(ext, "aiff");
}

bool is_bitmap_file_source(std::string_view path) {
  const std::string_view ext = extension_of(path);
  if (extension_is(ext, "ild") || extension_is(ext, "svg") || extension_is(ext, "obj") || is_aiff_file(path))
    return false;
  std::error_code ec;
  return !std::filesystem::is_directory(std::filesystem::path(path), ec);
}

}  // namespace quorvexia::engine::input
