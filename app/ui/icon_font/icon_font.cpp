#include "app/ui/icon_font/icon_font.hpp"

#include <memory>
#include <vector>

#include "app/ui/toolkit/text/fonts.hpp"

// The embedded faces (icon_faces.S).
extern "C" {
extern const std::uint8_t qv_icon_regular_begin[], qv_icon_regular_end[];
extern const std::uint8_t qv_icon_bold_begin[], qv_icon_bold_end[];
extern const std::uint8_t qv_icon_fill_begin[], qv_icon_fill_end[];
extern const std::uint8_t qv_icon_light_begin[], qv_icon_light_end[];
extern const std::uint8_t qv_icon_thin_begin[], qv_icon_thin_end[];
}

namespace quorvexia::app::ui::icon_font {

namespace {

std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

const std::array<IconFace, 5> kFaces = {{
    {"phosphor-icons", kRegularFamily, between(qv_icon_regular_begin, qv_icon_regular_end)},
    {"phosphor-icons-bold", kBoldFamily, between(qv_icon_bold_begin, qv_icon_bold_end)},
    {"phosphor-icons-fill", kFillFamily, between(qv_icon_fill_begin, qv_icon_fill_end)},
    {"phosphor-icons-light", kLightFamily, between(qv_icon_light_begin, qv_icon_light_end)},
    {"phosphor-icons-thin", kThinFamily, between(qv_icon_thin_begin, qv_icon_thin_end)},
}};

toolkit::TextRun run_in(std::string_view family, const Icon& icon) {
  toolkit::TextRun run;
  run.family = family;
  run.text = icon.glyph();
  return run;
}

}  // namespace

std::span<const IconFace, 5> faces() { return kFaces; }

std::expected<void, std::string> add_fonts(toolkit::FontRegistry& fonts) {
  // The registry keeps the bytes it is given; one copy per face serves every
  // registry of the process.
  static const auto copies = [] {
    std::array<std::shared_ptr<const std::vector<std::uint8_t>>, 5> out;
    for (std::size_t i = 0; i < kFaces.size(); ++i)
      out[i] = std::make_shared<const std::vector<std::uint8_t>>(kFaces[i].bytes.begin(), kFaces[i].bytes.end());
    return out;
  }();
  for (std::size_t i = 0; i < kFaces.size(); ++i) {
    auto added = fonts.add_family(std::string(kFaces[i].family), {toolkit::FontSource::memory(copies[i])});
    if (!added) return added;
  }
  return {};
}

toolkit::TextRun regular(const Icon& icon) { return run_in(kRegularFamily, icon); }
toolkit::TextRun fill(const Icon& icon) { return run_in(kFillFamily, icon); }

}  // namespace quorvexia::app::ui::icon_font
