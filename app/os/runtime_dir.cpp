#include "app/os/runtime_dir.hpp"

#include <cstdlib>

#include "engine/util/utf8.hpp"

namespace quorvexia::app {

std::optional<std::filesystem::path> xdg_runtime_dir() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || dir[0] != '/' || !engine::is_valid_utf8(dir)) return std::nullopt;
  return std::filesystem::path(dir);
}

}  // namespace quorvexia::app
