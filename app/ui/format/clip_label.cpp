#include "app/ui/format/clip_label.hpp"

#include <fmt/format.h>

#include "engine/util/utf8.hpp"

namespace quorvexia::app::ui::format {

namespace {

// The path's last named component: separators at the end and "." steps are
// skipped; a path that ends in ".." or is only separators has none.
std::optional<std::string_view> file_name(std::string_view path) {
  while (!path.empty()) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last == ".") {
      path.remove_suffix(last.size());
      continue;
    }
    if (last.empty() || last == "..") return std::nullopt;
    return last;
  }
  return std::nullopt;
}

}  // namespace

std::string format_clip_label(std::uint64_t column, std::uint64_t row, std::optional<std::string_view> source_path) {
  std::string label = fmt::format("Clip C{} R{}", column + 1, row + 1);
  if (!source_path) return label;
  const auto name = file_name(*source_path);
  // A name that is not UTF-8 would show garbled; the grid place alone is clearer.
  if (!name || !engine::is_valid_utf8(*name)) return label;
  return fmt::format("{} \u00b7 {}", label, *name);
}

}  // namespace quorvexia::app::ui::format
