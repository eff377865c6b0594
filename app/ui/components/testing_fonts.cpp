#include "app/ui/components/testing_fonts.hpp"

#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace quorvexia::app::ui {

std::expected<void, std::string> add_kit_test_fonts(toolkit::FontRegistry& fonts) {
  using toolkit::FontRegistry;
  using toolkit::FontSource;
  for (std::string_view family : {theme::styles::kMediumFamily, theme::styles::kSemiboldFamily})
    if (auto added = fonts.add_family(std::string(family), {FontSource::file(FontRegistry::kDejaVuSans)});
        !added)
      return added;
  return icon_font::add_fonts(fonts);
}

}  // namespace quorvexia::app::ui
