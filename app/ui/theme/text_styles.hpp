// The program's typography: views ask for a kind of text (a heading, prose,
// the body of a focused card) and get it with family, size, line height and
// colour applied, the colours from the palette in force at the call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/ui/toolkit/paint/color.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::theme::styles {

using toolkit::Color32;
using toolkit::TextRun;

// The families the styles name; the program's font set-up installs faces
// under them.
inline constexpr std::string_view kHeadingFamily = "heading";
inline constexpr std::string_view kSemiboldFamily = "semibold";
inline constexpr std::string_view kMediumFamily = "medium";

// A text with the parts of its style that are set; the rest stays as the
// view's own text run has it.
class RichText {
 public:
  explicit RichText(std::string_view text) : borrowed_(text) {}
  explicit RichText(std::string&& text) : owned_(std::move(text)), owns_(true) {}

  std::string_view text() const { return owns_ ? std::string_view(owned_) : borrowed_; }

  std::optional<std::string_view> family;
  std::optional<float> size;
  std::optional<float> line_height;
  std::optional<Color32> color;

  // `defaults` with this text and the set parts of the style. The run
  // borrows the text: it is valid while this RichText lives.
  TextRun run(TextRun defaults) const {
    defaults.text = text();
    if (family) defaults.family = *family;
    if (size) defaults.size = *size;
    if (line_height) defaults.line_height = *line_height;
    if (color) defaults.color = *color;
    return defaults;
  }

 private:
  std::string_view borrowed_;
  std::string owned_;
  bool owns_ = false;
};

RichText semibold_text(std::string_view text);
// 24, primary text colour.
RichText heading_text(std::string_view text);
// Semibold at 14, primary text colour.
RichText focused_section_heading(std::string_view text);
// At `size` with a line height of 1.625 × size, secondary text colour.
RichText prose(std::string_view text, float size);
// Prose at 14 (body text) and at 12 (the empty-state hints of panels).
RichText body(std::string_view text);
RichText hint(std::string_view text);
// The body and supporting text of focused cards and dialogs: 14 on 21 and
// 12 on 18.6, in the focused prose colour.
RichText focused_body(std::string_view text);
RichText focused_body(std::string&& text);
inline RichText focused_body(const char* text) { return focused_body(std::string_view(text)); }
RichText focused_supporting(std::string_view text);

// A terms version as the notice shows it: "2026-10-05" as "October 5, 2026";
// anything that is not year, two-digit month and day is shown as given.
std::string terms_date(std::string_view version);
// "Our Terms of Service and/or Privacy Policy have been updated on {date}."
std::string terms_updated_sentence(std::string_view version);

}  // namespace quorvexia::app::ui::theme::styles
