// Font listing and the font of a Text node.

#include "runtime/control/dispatch/text_fonts.hpp"

#include <fmt/format.h>

#include "engine/assets/fonts.hpp"
#include "engine/graph/kinds/media.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::runtime {

namespace text_fonts {

namespace {

class EngineFontSource final : public FontSource {
 public:
  std::vector<FontEntry> bundled_fonts() const override { return {}; }
  std::shared_ptr<const std::vector<FontEntry>> os_fonts() const override { return none_; }
  std::optional<std::string> default_font_path() const override {
    return engine::assets::resolve_font_path("HersheySans1.svg");
  }
  std::optional<std::string> resolve_font_path(const std::string& name) const override {
    return engine::assets::resolve_font_path(name);
  }

 private:
  std::shared_ptr<const std::vector<FontEntry>> none_ = std::make_shared<const std::vector<FontEntry>>();
};

engine::json::Value entries(const std::vector<FontEntry>& fonts) {
  engine::json::Array out;
  out.reserve(fonts.size());
  for (const auto& f : fonts) {
    out.push_back(sorted_object({{"name", engine::json::Value(f.name)},
                                 {"filename", engine::json::Value(f.filename)},
                                 {"path", engine::json::Value(f.path)}}));
  }
  return engine::json::Value(std::move(out));
}

}  // namespace

std::shared_ptr<const FontSource> engine_font_source() {
  static const std::shared_ptr<const FontSource> source = std::make_shared<const EngineFontSource>();
  return source;
}

std::expected<void, ControlError> resolve_text_font(engine::graph::NodeKind& kind,
                                                    const std::optional<std::string>& previous,
                                                    const FontSource& fonts) {
  auto* text = kind.get_if<engine::graph::kinds::Text>();
  if (!text) return {};
  std::optional<std::string>* font = text->settings ? &text->settings->font_path : nullptr;
  if (!font || !*font || (*font)->empty()) {
    auto fallback = fonts.default_font_path();
    if (!fallback) return {};
    if (!text->settings) text->settings.emplace();
    text->settings->font_path = std::move(fallback);
    return {};
  }
  if (previous && **font == *previous) return {};
  if (auto found = fonts.resolve_font_path(**font)) {
    *font = std::move(found);
    return {};
  }
  std::string names;
  for (const auto& f : fonts.bundled_fonts()) {
    if (!names.empty()) names += ", ";
    names += f.filename;
  }
  return std::unexpected(ControlError{
      ErrorCode::BadRequest,
      fmt::format("font not found: {}; use a font file's path or a bundled font: {}", **font, names)});
}

}  // namespace text_fonts

MutationResult GetFontsMutation::apply(const ControlContext&) && {
  const auto system = fonts->os_fonts();
  return MutationOutcome(outcome::Immediate{sorted_object(
      {{"bundled", text_fonts::entries(fonts->bundled_fonts())},
       {"system", system ? text_fonts::entries(*system) : engine::json::Value(engine::json::Array{})}})});
}

}  // namespace quorvexia::runtime
