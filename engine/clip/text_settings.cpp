#include "engine/clip/text_settings.hpp"

#include "engine/clip/debug_text.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

bool TextSettings::is_default() const {
  return text.empty() && !font_path.has_value() && scale_x == 1.0f && scale_y == 1.0f &&
         letter_spacing == 1.0f && trim == 0.0f && anchor_x == AnchorX::Center &&
         resolution == ResolutionSetting::High;
}

std::string TextSettings::sanitized_text() const {
  std::string out(text);
  for (char& c : out)
    if (c == '\n') c = ' ';
  if (out.size() <= kMaxTextBytes) return out;
  std::size_t cut = kMaxTextBytes;
  // Move back to the first byte of the character that holds byte 200.
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  out.resize(cut);
  return out;
}

std::string to_string(const TextSettings& t) {
  return debug_record("TextSettings",
                      {{"font_path", t.font_path ? json::quote_debug(*t.font_path) : std::string("none")},
                       {"text", json::quote_debug(t.text)},
                       {"scale_x", debug_text(t.scale_x)},
                       {"scale_y", debug_text(t.scale_y)},
                       {"letter_spacing", debug_text(t.letter_spacing)},
                       {"trim", debug_text(t.trim)},
                       {"anchor_x", std::string(name(t.anchor_x))},
                       {"resolution", to_string(t.resolution)}});
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;

const json::EnumSpec kAnchorXSpec{kAnchorXNames};

const auto& text_settings_record() {
  static const auto rec = json::record<TextSettings>(
      "TextSettings",                                                                     //
      field("font_path", &TextSettings::font_path).skip_if(&json::is_none<std::string>),  //
      field("text", &TextSettings::text),                                                 //
      field("scale_x", &TextSettings::scale_x),                                           //
      field("scale_y", &TextSettings::scale_y),                                           //
      field("letter_spacing", &TextSettings::letter_spacing),                             //
      field("trim", &TextSettings::trim),                                                 //
      field("anchor_x", &TextSettings::anchor_x),                                         //
      field("resolution", &TextSettings::resolution));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, AnchorX& out) {
  return json::read_enum(r, v, kAnchorXSpec, out);
}
void write_json(json::Writer& w, AnchorX v) { json::write_enum(w, kAnchorXSpec, v); }

json::Status read_json(json::Reader& r, json::Node v, TextSettings& out) {
  return json::read_record(r, v, out, text_settings_record());
}
void write_json(json::Writer& w, const TextSettings& v) { json::write_record(w, v, text_settings_record()); }

}  // namespace quorvexia::engine::clip
