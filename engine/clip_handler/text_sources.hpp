#pragma once

// The text caches of one layer's graph runtime: font bytes by path, the glyph
// layout per text source and the rendered strokes per text source, so that an
// unchanged text is neither read, laid out nor rendered again. Used on the
// show thread only, by the runtime that owns it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/clip/text_settings.hpp"
#include "engine/frame/frame.hpp"
#include "engine/input/text.hpp"

namespace quorvexia::engine::clip_handler {

using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The key of a simple text layer; a Text node uses its index in the compiled graph.
inline constexpr std::uint64_t kSimpleTextLayerKey = std::numeric_limits<std::uint64_t>::max();

struct TextLayoutEntry {
  std::string text;  // the sanitised text that was laid out
  input::text::TextLayout layout;
  std::optional<std::string> font_path;
  float letter_spacing = 1.0f;
};

class TextSources {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // How long a font that could not be read is left alone before the next try.
  static constexpr std::chrono::seconds kMissingFontRetry{1};

  explicit TextSources(Clock clock = std::chrono::steady_clock::now) : clock_(std::move(clock)) {}

  // The bytes of the named font (resolved under the asset folders, else the
  // name taken as a path), read once per path. A font that cannot be read is
  // warned about once and looked for again at most once a second.
  FontBytes font(const std::optional<std::string>& font_path);

  // The text of `settings` as strokes, from the caches when nothing relevant
  // changed; empty when the text cannot be laid out.
  PathFrame render(std::uint64_t key, const FontBytes& font, const clip::TextSettings& settings);
  // The same text as a shared frame of one lit stroke segment per stroke:
  // the cached frame itself while nothing relevant changed, so an unchanged
  // text costs no copy; empty when the text cannot be laid out.
  std::shared_ptr<const FrameGraph> render_frame(std::uint64_t key, const FontBytes& font,
                                                 const clip::TextSettings& settings);

  // Drops the layout and the rendering kept under `key` (the text changed).
  void forget(std::uint64_t key) {
    layouts_.erase(key);
    rendered_.erase(key);
  }

  // Cache contents, for inspection.
  const std::unordered_map<std::string, FontBytes>& fonts() const { return fonts_; }
  const std::unordered_map<std::uint64_t, TextLayoutEntry>& layouts() const { return layouts_; }
  std::size_t rendered_count() const { return rendered_.size(); }

 private:
  struct Rendered {
    clip::TextSettings settings;
    std::shared_ptr<const FrameGraph> frame;  // one lit stroke segment per stroke
  };

  Clock clock_;
  std::unordered_map<std::string, FontBytes> fonts_;
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> missing_;  // path -> last try
  std::unordered_map<std::uint64_t, TextLayoutEntry> layouts_;
  std::unordered_map<std::uint64_t, Rendered> rendered_;
};

}  // namespace quorvexia::engine::clip_handler
