// The UI fonts: Inter (first of the proportional family, and its Medium,
// SemiBold and Bold as the named families), JetBrains Mono (first of the
// monospace family), Instrument Sans SemiBold as "heading", then the icon
// faces. The DejaVu faces stay behind Inter and JetBrains Mono as
// fallbacks for the characters they lack.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quorvexia::app::ui::toolkit {
class FontRegistry;
}

namespace quorvexia::app::fonts {

inline constexpr std::string_view kProportional = "proportional";
inline constexpr std::string_view kMonospace = "monospace";
inline constexpr std::string_view kMedium = "medium";
inline constexpr std::string_view kSemiBold = "semibold";
inline constexpr std::string_view kBold = "bold";
inline constexpr std::string_view kHeading = "heading";

// Debian's font files (fonts-inter, fonts-jetbrains-mono).
inline constexpr const char* kInterDir = "/usr/share/fonts/opentype/inter/";
inline constexpr const char* kJetBrainsMono = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf";

std::expected<void, std::string> setup_fonts(ui::toolkit::FontRegistry& fonts);

}  // namespace quorvexia::app::fonts
