#include "app/ui/osc_learn/address_label.hpp"

#include <algorithm>

#include "app/ui/components/widget.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::osc_learn {

namespace tk = toolkit;

namespace {

constexpr std::string_view kMonospace = "monospace";

std::size_t next_char(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

std::vector<std::string_view> wrap_anywhere(tk::FontRegistry& fonts, std::string_view family, float size,
                                            std::string_view address, float width) {
  width = std::max(width, 1.0f);
  std::vector<std::string_view> rows;
  std::size_t start = 0;
  while (start < address.size()) {
    std::size_t end = next_char(address, start);  // a row holds at least one character
    while (end < address.size()) {
      const std::size_t more = next_char(address, end);
      if (tk::TextLayout::measure(fonts, family, size, size, address.substr(start, more - start)).x > width) break;
      end = more;
    }
    rows.push_back(address.substr(start, end - start));
    start = end;
  }
  return rows;
}

void wrapped_address_label(Region& region, std::string_view address) {
  tk::Ui& ui = region.ui;
  auto* fonts = ui.fonts();
  if (!fonts) return;
  const std::string_view family = fonts->has_family(kMonospace) ? kMonospace : theme::styles::kMediumFamily;
  const float line = kAddressSize * 1.3f;
  tk::Paint paint(ui);
  ImFont* font = fonts->font(family, kAddressSize);
  for (std::string_view row : wrap_anywhere(*fonts, family, kAddressSize, address, region.lay.remaining().width())) {
    paint.text(region.lay.allocate(line).min, font, kAddressSize, theme::current()->text, row);
  }
}

}  // namespace quorvexia::app::ui::osc_learn
