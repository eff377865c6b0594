// Laying a line of text out in an OpenType/TrueType font (through FreeType)
// or in an SVG font.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <pugixml.hpp>

#include "engine/input/svg/path_data.hpp"
#include "engine/input/text.hpp"
#include "engine/util/log.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::input::text {

namespace {

const log::Logger& logger() {
  static const auto& l = log::get("quorvexia_engine::engine::input::text");
  return l;
}

// Finishes a layout: nothing without glyphs or when flat in x or y.
std::optional<TextLayout> finish(std::vector<LayoutGlyph> glyphs) {
  if (glyphs.empty()) return std::nullopt;
  Vec2 lo{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  Vec2 hi{-lo.x, -lo.y};
  for (const LayoutGlyph& g : glyphs)
    for (const Polyline& c : g.contours)
      for (Vec2 p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
  if (!(hi.x - lo.x >= 1e-10f) || !(hi.y - lo.y >= 1e-10f)) return std::nullopt;
  return TextLayout{std::move(glyphs), lo, hi};
}

void move_contours(std::vector<Polyline>& contours, float dx) {
  for (Polyline& c : contours)
    for (Vec2& p : c) p.x += dx;
}

// ---- OpenType and TrueType ------------------------------------------------------

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};

struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

FT_UInt glyph_for(FT_Face face, char32_t c) {
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if (map->encoding != FT_ENCODING_UNICODE) continue;
    if (FT_Set_Charmap(face, map) != 0) continue;
    if (const FT_UInt g = FT_Get_Char_Index(face, c)) return g;
  }
  return 0;
}

struct LoadedGlyph {
  std::vector<Polyline> contours;
  float advance = 0.0f;  // font units; 0 when the glyph cannot be loaded
};

LoadedGlyph load_glyph(FT_Face face, FT_UInt glyph) {
  // Unscaled loading keeps outlines and advances in font units.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
  LoadedGlyph out;
  out.advance = static_cast<float>(face->glyph->metrics.horiAdvance);
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return out;
  OutlineCollector collector;
  bool started = false;
  FT_Outline_Funcs funcs{};
  struct Ctx {
    OutlineCollector* c;
    bool* started;
  } ctx{&collector, &started};
  funcs.move_to = [](const FT_Vector* to, void* u) {
    auto* x = static_cast<Ctx*>(u);
    // Font contours are closed: each ends on its start before the next begins.
    if (*x->started) x->c->close();
    *x->started = true;
    x->c->move_to(static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    static_cast<Ctx*>(u)->c->line_to(static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c1, const FT_Vector* to, void* u) {
    static_cast<Ctx*>(u)->c->quad_to(static_cast<float>(c1->x), static_cast<float>(c1->y),
                                     static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    static_cast<Ctx*>(u)->c->curve_to(static_cast<float>(c1->x), static_cast<float>(c1->y),
                                      static_cast<float>(c2->x), static_cast<float>(c2->y),
                                      static_cast<float>(to->x), static_cast<float>(to->y));
    return 0;
  };
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &ctx);
  if (started) collector.close();
  out.contours = std::move(collector).finish();
  return out;
}

std::optional<TextLayout> layout_opentype(FT_Face face, std::string_view text, float spacing) {
  if (face->units_per_EM == 0) return std::nullopt;
  const bool kerning = FT_HAS_KERNING(face);
  std::vector<LayoutGlyph> glyphs;
  float pen = 0.0f;
  FT_UInt previous = 0;
  bool first = true;
  for (char32_t c : decode_utf8_lossy(text)) {
    const FT_UInt glyph = glyph_for(face, c);
    if (!first && kerning) {
      FT_Vector k{};
      if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &k) == 0)
        pen += static_cast<float>(k.x) * spacing;
    }
    LoadedGlyph loaded = load_glyph(face, glyph);
    if (!loaded.contours.empty()) {
      move_contours(loaded.contours, pen);
      glyphs.push_back(LayoutGlyph{std::move(loaded.contours)});
    }
    pen += loaded.advance * spacing;
    previous = glyph;
    first = false;
  }
  return finish(std::move(glyphs));
}

// ---- SVG fonts ----------------------------------------------------------------

// A whole attribute text as a 32-bit float, or nothing.
std::optional<float> parse_float(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  float v = 0.0f;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

pugi::xml_node first_named(const pugi::xml_node& root, std::string_view name) {
  return root.find_node([&](const pugi::xml_node& n) {
    std::string_view local = n.name();
    if (auto colon = local.find(':'); colon != std::string_view::npos) local.remove_prefix(colon + 1);
    return n.type() == pugi::node_element && local == name;
  });
}

struct SvgGlyph {
  std::vector<Polyline> contours;
  float advance = 0.0f;
};

std::vector<Polyline> glyph_path(std::string_view d) {
  std::vector<svg::PathSegment> segments;
  svg::parse_path_data(d, segments, true, [](const svg::PathDataError& e) {
    logger().trace("SVG path segment error: {}", e.description);
  });
  OutlineCollector c;
  for (const svg::PathSegment& s : segments) {
    using K = svg::PathSegment::Kind;
    switch (s.kind) {
      case K::MoveTo:
        c.move_to(s.p.x, s.p.y);
        break;
      case K::LineTo:
        c.line_to(s.p.x, s.p.y);
        break;
      case K::QuadTo:
        c.quad_to(s.c1.x, s.c1.y, s.p.x, s.p.y);
        break;
      case K::CubicTo:
        c.curve_to(s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.p.x, s.p.y);
        break;
      case K::Close:
        c.close();
        break;
    }
  }
  return std::move(c).finish();
}

std::optional<TextLayout> layout_svg_font(std::span<const std::uint8_t> bytes, std::string_view text,
                                          float spacing) {
  const std::string_view doc_text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!is_valid_utf8(doc_text)) return std::nullopt;
  pugi::xml_document doc;
  if (!doc.load_buffer(doc_text.data(), doc_text.size(), pugi::parse_default | pugi::parse_doctype,
                       pugi::encoding_utf8))
    return std::nullopt;
  const pugi::xml_node font = first_named(doc, "font");
  if (!font) return std::nullopt;
  const float default_advance = parse_float(font.attribute("horiz-adv-x").value()).value_or(1000.0f);
  const pugi::xml_node face = first_named(doc, "font-face");
  if (!face) return std::nullopt;
  if (auto upm = parse_float(face.attribute("units-per-em").value()); upm && *upm < 1.0f) return std::nullopt;

  std::map<char32_t, SvgGlyph> glyphs;
  for (pugi::xpath_node x : doc.select_nodes("//*[local-name()='glyph']")) {
    const pugi::xml_node g = x.node();
    const std::u32string code = decode_utf8_lossy(g.attribute("unicode").value());
    if (code.size() != 1) continue;
    SvgGlyph glyph;
    glyph.advance = parse_float(g.attribute("horiz-adv-x").value()).value_or(default_advance);
    if (auto d = g.attribute("d")) glyph.contours = glyph_path(d.value());
    glyphs[code[0]] = std::move(glyph);
  }

  std::vector<LayoutGlyph> laid;
  float pen = 0.0f;
  for (char32_t c : decode_utf8_lossy(text)) {
    const auto it = glyphs.find(c);
    if (it == glyphs.end()) {
      pen += default_advance * spacing;
      continue;
    }
    if (!it->second.contours.empty()) {
      std::vector<Polyline> contours = it->second.contours;
      move_contours(contours, pen);
      laid.push_back(LayoutGlyph{std::move(contours)});
    }
    pen += it->second.advance * spacing;
  }
  return finish(std::move(laid));
}

}  // namespace

std::optional<TextLayout> layout_text(std::span<const std::uint8_t> font, std::string_view text,
                                      float letter_spacing) {
  if (text.empty()) return std::nullopt;
  FtLibrary ft;
  if (ft.lib) {
    FtFace face;
    if (FT_New_Memory_Face(ft.lib, font.data(), static_cast<FT_Long>(font.size()), 0, &face.face) == 0)
      return layout_opentype(face.face, text, letter_spacing);
  }
  return layout_svg_font(font, text, letter_spacing);
}

}  // namespace quorvexia::engine::input::text
