// The large call-to-action button of dialog footers, wizards and empty
// states: 40 or 42 high, as wide as its text plus margins or the whole row,
// text centred, in one of three styles.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui::block_button {

// Passed as a number: 0 Primary, 1 Secondary, anything higher Ghost.
enum class BlockStyle : std::uint32_t { Primary = 0, Secondary = 1, Ghost = 2 };
BlockStyle style_from(std::uint32_t value);

inline constexpr float kHeight = 40.0f;
inline constexpr float kTallHeight = 42.0f;
inline constexpr float kTextSize = 14.0f;
inline constexpr float kWidthMargin = 40.0f;
inline constexpr float kRadius = 6.0f;
inline constexpr float kDisabledFade = 0.4f;
inline constexpr Color32 kShadow{0, 0, 0, 0x26};
inline constexpr float kShadowBlur = 3.0f;
inline constexpr float kShadowOffset = 2.0f;

Response sized_button(Region& region, std::string_view text, bool enabled, std::uint32_t style, bool full_row,
                      bool tall);
// The width a block button needs for `text`.
float inline_width(toolkit::Ui& ui, std::string_view text);

}  // namespace quorvexia::app::ui::block_button
