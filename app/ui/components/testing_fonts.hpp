// The kit's font families for tests, the gallery and benchmarks: "medium"
// and "semibold" from the base installation's sans face, and the icon faces.
#pragma once

#include <expected>
#include <string>

namespace quorvexia::app::ui::toolkit {
class FontRegistry;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui {

std::expected<void, std::string> add_kit_test_fonts(toolkit::FontRegistry& fonts);

}  // namespace quorvexia::app::ui
