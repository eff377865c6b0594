// The settings of one piece of laser text, held by text layers and by the
// Text node kind, and the horizontal alignment they use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clip/shape_settings.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// Horizontal alignment of text.
enum class AnchorX : std::uint8_t { Left = 0, Center = 1, Right = 2 };
inline constexpr std::array<std::string_view, 3> kAnchorXNames = {"Left", "Center", "Right"};

constexpr std::string_view name(AnchorX v) {
  auto i = static_cast<std::uint8_t>(v);
  return kAnchorXNames[i < 3 ? i : 1];
}

struct TextSettings {
  std::optional<std::string> font_path;  // absent: no font chosen, nothing drawn
  std::string text;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float letter_spacing = 1.0f;
  float trim = 0.0f;  // -1..1, in whole glyphs
  AnchorX anchor_x = AnchorX::Center;
  ResolutionSetting resolution = ResolutionSetting::High;

  // Longest laid-out text, in UTF-8 bytes.
  static constexpr std::size_t kMaxTextBytes = 200;

  // Every field at its default (float comparison: -0.0 passes, NaN fails).
  bool is_default() const;

  // The text as it is laid out: line feeds become spaces, and a text longer
  // than 200 bytes is cut at the last character boundary at or before byte 200.
  std::string sanitized_text() const;

  friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

// Debug text: "TextSettings { font_path: none, text: \"Hi\", scale_x: 1.0, ...,
// anchor_x: Center, resolution: High }", the eight fields in order.
std::string to_string(const TextSettings& t);

json::Status read_json(json::Reader& r, json::Node v, AnchorX& out);
json::Status read_json(json::Reader& r, json::Node v, TextSettings& out);
void write_json(json::Writer& w, AnchorX v);
void write_json(json::Writer& w, const TextSettings& v);

}  // namespace quorvexia::engine::clip
