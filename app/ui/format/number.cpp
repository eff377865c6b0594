#include "app/ui/format/number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvexia::app::ui::format {

std::string format_number(double number, std::size_t decimals) {
  // The value inputs show what the user typed or dragged; "NaN" reads as a
  // number that is missing rather than as a word.
  if (std::isnan(number)) return "NaN";
  decimals = std::min<std::size_t>(decimals, 65535);
  double rounded = number;
  if (std::isfinite(number)) {
    const double p = std::pow(10.0, static_cast<double>(decimals));
    const double scaled = number * p;
    // Beyond 2^53 every double is already whole; an infinite power of ten
    // leaves the number as it is.
    if (std::isfinite(p) && std::isfinite(scaled) && std::fabs(scaled) < 9007199254740992.0) {
      const double back = std::round(scaled) / p;
      // round() keeps the sign of zero, so -0.3 becomes -0.
      rounded = back == 0.0 ? std::copysign(0.0, number) : back;
    }
  }
  // Fixed notation needs at most 309 integer digits, a sign, a point and the
  // decimals.
  std::string text(decimals + 320, '\0');
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), rounded,
                                       std::chars_format::fixed, static_cast<int>(decimals));
  text.resize(ec == std::errc{} ? static_cast<std::size_t>(end - text.data()) : 0);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "-") text = "0";
  return text;
}

}  // namespace quorvexia::app::ui::format
