// The icon faces and their families. The program's font set-up calls
// add_fonts once; views draw an icon as text in the regular or filled face.
//
//   TextRun run = icon_text_regular(icons::warning);
//   run.size = 14;
//   run.color = palette->warning;
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "app/ui/icon_font/icon.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::toolkit {
class FontRegistry;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui::icon_font {

struct IconFace {
  std::string_view data_name;  // "phosphor-icons", "phosphor-icons-bold", ...
  std::string_view family;     // "phosphor-regular", "phosphor-bold", ...
  std::span<const std::uint8_t> bytes;
};

inline constexpr std::string_view kRegularFamily = "phosphor-regular";
inline constexpr std::string_view kBoldFamily = "phosphor-bold";
inline constexpr std::string_view kFillFamily = "phosphor-fill";
inline constexpr std::string_view kLightFamily = "phosphor-light";
inline constexpr std::string_view kThinFamily = "phosphor-thin";

// The five embedded faces: regular, bold, fill, light, thin.
std::span<const IconFace, 5> faces();

// Adds the five families, each of its one face (a family of the same name is
// replaced). The icon faces are no fallback of the text families: an icon
// shows only where the text asks for an icon family.
std::expected<void, std::string> add_fonts(toolkit::FontRegistry& fonts);

// The icon's glyph as a text run in the regular or the filled family; size
// and colour are the caller's.
toolkit::TextRun regular(const Icon& icon);
toolkit::TextRun fill(const Icon& icon);

}  // namespace quorvexia::app::ui::icon_font
