#include "engine/clip_handler/text_sources.hpp"

#include "engine/assets/fonts.hpp"
#include "engine/input/media_file.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

const log::Logger& logger() {
  static const auto& l = log::get("quorvexia_engine::clip_handler::text_sources");
  return l;
}

}  // namespace

FontBytes TextSources::font(const std::optional<std::string>& font_path) {
  if (!font_path) return nullptr;
  const std::string path = assets::resolve_font_path(*font_path).value_or(*font_path);
  if (auto it = fonts_.find(path); it != fonts_.end()) return it->second;

  // A missing font is looked for again at most once a second, and warned
  // about once, so that a tick does not read the disk or log each time.
  const auto now = clock_();
  const auto miss = missing_.find(path);
  if (miss != missing_.end() && now - miss->second < kMissingFontRetry) return nullptr;

  auto bytes = input::read_media_file(path);
  if (!bytes) {
    if (miss == missing_.end()) {
      const std::string reason = bytes.error().kind == input::MediaFileError::Kind::TooLarge
                                     ? input::media_budget_exceeded_message()
                                     : bytes.error().system_text;
      logger().warn("Failed to read font file '{}': {}", path, reason);
      missing_.emplace(path, now);
    } else {
      miss->second = now;
    }
    return nullptr;
  }
  if (miss != missing_.end()) missing_.erase(miss);
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  fonts_[path] = shared;
  return shared;
}

PathFrame TextSources::render(std::uint64_t key, const FontBytes& font, const clip::TextSettings& settings) {
  const std::shared_ptr<const FrameGraph> frame = render_frame(key, font, settings);
  PathFrame strokes;
  strokes.reserve(frame->size());
  for (const FrameSegment& seg : *frame)
    if (const auto* s = std::get_if<Stroke>(&seg.value)) strokes.push_back(*s);
  return strokes;
}

std::shared_ptr<const FrameGraph> TextSources::render_frame(std::uint64_t key, const FontBytes& font,
                                                            const clip::TextSettings& settings) {
  static const std::shared_ptr<const FrameGraph> nothing = std::make_shared<const FrameGraph>();
  if (auto it = rendered_.find(key); it != rendered_.end() && it->second.settings == settings)
    return it->second.frame;

  std::string text = settings.sanitized_text();
  auto entry = layouts_.find(key);
  const bool reusable = entry != layouts_.end() && entry->second.font_path == settings.font_path &&
                        entry->second.text == text && entry->second.letter_spacing == settings.letter_spacing;
  if (!reusable) {
    auto layout = font ? input::text::layout_text(*font, text, settings.letter_spacing) : std::nullopt;
    if (!layout) {
      layouts_.erase(key);
      rendered_.erase(key);
      return nothing;
    }
    entry = layouts_
                .insert_or_assign(key, TextLayoutEntry{std::move(text), std::move(*layout),
                                                       settings.font_path, settings.letter_spacing})
                .first;
  }

  PathFrame strokes = input::text::render_text_layout(entry->second.layout, settings);
  FrameGraph frame;
  frame.reserve(strokes.size());
  for (Stroke& s : strokes) frame.push_back(FrameSegment{std::move(s)});
  auto shared = std::make_shared<const FrameGraph>(std::move(frame));
  rendered_.insert_or_assign(key, Rendered{settings, shared});
  return shared;
}

}  // namespace quorvexia::engine::clip_handler
