#include "app/ui/theme/text_styles.hpp"

#include <array>
#include <ranges>
#include <vector>

#include "app/ui/theme/colors.hpp"

namespace quorvexia::app::ui::theme::styles {

namespace {

constexpr float kProseLineFactor = 1.625f;

RichText finish_focused(RichText t, float size, float line_height) {
  t.size = size;
  t.line_height = line_height;
  t.color = current()->focused_prose;
  return t;
}

}  // namespace

RichText semibold_text(std::string_view text) {
  RichText t(text);
  t.family = kSemiboldFamily;
  return t;
}

RichText heading_text(std::string_view text) {
  RichText t(text);
  t.family = kHeadingFamily;
  t.size = 24.0f;
  t.color = current()->text;
  return t;
}

RichText focused_section_heading(std::string_view text) {
  RichText t = semibold_text(text);
  t.size = 14.0f;
  t.color = current()->text;
  return t;
}

RichText prose(std::string_view text, float size) {
  RichText t(text);
  t.size = size;
  t.line_height = size * kProseLineFactor;
  t.color = current()->text_secondary;
  return t;
}

RichText body(std::string_view text) { return prose(text, 14.0f); }
RichText hint(std::string_view text) { return prose(text, 12.0f); }

RichText focused_body(std::string_view text) { return finish_focused(prose(text, 14.0f), 14.0f, 21.0f); }

RichText focused_body(std::string&& text) {
  RichText t(std::move(text));
  t.line_height = 14.0f * kProseLineFactor;
  t.color = current()->text_secondary;
  return finish_focused(std::move(t), 14.0f, 21.0f);
}

RichText focused_supporting(std::string_view text) { return finish_focused(prose(text, 12.0f), 12.0f, 18.6f); }

std::string terms_date(std::string_view version) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string_view, 3> parts;
  std::size_t count = 0;
  for (auto part : std::views::split(version, '-')) {
    if (count == parts.size()) return std::string(version);
    parts[count++] = std::string_view(part.begin(), part.end());
  }
  if (count != parts.size()) return std::string(version);
  const std::string_view month = parts[1];
  if (month.size() != 2 || month[0] < '0' || month[0] > '1' || month[1] < '0' || month[1] > '9')
    return std::string(version);
  const int number = (month[0] - '0') * 10 + (month[1] - '0');
  if (number < 1 || number > 12) return std::string(version);
  std::string_view day = parts[2];
  while (day.size() > 1 && day.front() == '0') day.remove_prefix(1);
  std::string out(kMonths[static_cast<std::size_t>(number - 1)]);
  out.append(" ").append(day).append(", ").append(parts[0]);
  return out;
}

std::string terms_updated_sentence(std::string_view version) {
  return "Our Terms of Service and/or Privacy Policy have been updated on " + terms_date(version) + ".";
}

}  // namespace quorvexia::app::ui::theme::styles
