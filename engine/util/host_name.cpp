#include "engine/util/host_name.hpp"

#include <unistd.h>

#include <array>
#include <cstring>

#include "engine/util/utf8.hpp"

namespace quorvexia::engine {

std::optional<std::string> machine_host_name() {
  // Host names are at most 64 bytes on Linux; the extra byte keeps the text
  // terminated even when the system fills the buffer.
  std::array<char, 257> buffer{};
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) return std::nullopt;
  const std::string_view raw(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
  if (!is_valid_utf8(raw)) return std::nullopt;
  const std::string_view trimmed = trim_unicode_whitespace(raw);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace quorvexia::engine
