#include "engine/assets/fonts.hpp"

#include <system_error>
#include <vector>

namespace quorvexia::engine::assets {

namespace fs = std::filesystem;

namespace {

bool entry_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

std::vector<fs::path> installed_data_folders() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  const fs::path dir = exe.parent_path();
  return {dir, dir.parent_path() / "share" / "quorvexia"};
}

std::optional<std::string> resolve_font_path_under(const std::string& name, std::span<const fs::path> bases) {
  if (entry_exists(name)) return name;
  const fs::path relative(name);
  if (relative.is_absolute() || name.empty()) return std::nullopt;
  for (const fs::path& base : bases) {
    for (fs::path folder = base;; folder = folder.parent_path()) {
      const fs::path candidate = folder / "assets" / "fonts" / relative;
      if (entry_exists(candidate)) return candidate.string();
      if (folder == folder.parent_path() || folder.empty()) break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> resolve_font_path(const std::string& name) {
  // Searched after the source tree, so an installed program finds the fonts
  // it ships even where its build folder no longer exists.
  std::vector<fs::path> bases = {fs::path(QUORVEXIA_ENGINE_SOURCE_DIR)};
  for (fs::path& p : installed_data_folders()) bases.push_back(std::move(p));
  return resolve_font_path_under(name, bases);
}

}  // namespace quorvexia::engine::assets
