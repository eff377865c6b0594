#include "app/shell/window/fonts.hpp"

#include <filesystem>
#include <memory>
#include <vector>

#include "app/shell/window/embedded.hpp"
#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::app::fonts {

namespace {

using ui::toolkit::FontRegistry;
using ui::toolkit::FontSource;

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia::app::fonts");
  return l;
}

// The file, when it is installed; a missing font leaves its family on the
// fallback faces and says so once.
void add_file(std::vector<FontSource>& sources, const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    sources.push_back(FontSource::file(path));
  } else {
    logger().warn("Font {} is not installed; its text falls back to DejaVu", path.string());
  }
}

}  // namespace

std::expected<void, std::string> setup_fonts(FontRegistry& fonts) {
  const std::filesystem::path inter = kInterDir;
  std::vector<FontSource> proportional;
  add_file(proportional, inter / "Inter-Regular.otf");
  proportional.push_back(FontSource::file(FontRegistry::kDejaVuSans));
  if (auto added = fonts.add_family(std::string(kProportional), std::move(proportional)); !added) return added;

  std::vector<FontSource> mono;
  add_file(mono, kJetBrainsMono);
  mono.push_back(FontSource::file(FontRegistry::kDejaVuSansMono));
  if (auto added = fonts.add_family(std::string(kMonospace), std::move(mono)); !added) return added;

  const std::pair<std::string_view, const char*> weights[] = {
      {kMedium, "Inter-Medium.otf"}, {kSemiBold, "Inter-SemiBold.otf"}, {kBold, "Inter-Bold.otf"}};
  for (const auto& [family, file] : weights) {
    std::vector<FontSource> sources;
    add_file(sources, inter / file);
    if (sources.empty()) sources.push_back(FontSource::file(FontRegistry::kDejaVuSans));
    if (auto added = fonts.add_family(std::string(family), std::move(sources)); !added) return added;
  }

  const auto heading = embedded::heading_font();
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(heading.begin(), heading.end());
  if (auto added = fonts.add_family(std::string(kHeading), {FontSource::memory(std::move(bytes))}); !added)
    return added;
  return ui::icon_font::add_fonts(fonts);
}

}  // namespace quorvexia::app::fonts
