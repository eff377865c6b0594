// Numbers as the GUI shows them: rounded to a count of decimals, with the
// trailing zeros of the fraction dropped.
#pragma once

#include <cstddef>
#include <string>

namespace quorvexia::app::ui::format {

// `number` rounded half away from zero to `decimals` places (at most 65535)
// and written with that many digits after the point; then, when the text
// has a point, its trailing zeros and a trailing point are removed. An empty
// text or a lone "-" becomes "0"; a negative number that rounds to zero
// keeps its sign ("-0"). Not-a-number is "NaN", infinities "inf" and
// "-inf".
std::string format_number(double number, std::size_t decimals);

}  // namespace quorvexia::app::ui::format
