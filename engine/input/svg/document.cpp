#include "engine/input/svg/document.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::input::svg {

Affine Affine::operator*(const Affine& in) const {
  return Affine{sx * in.sx + kx * in.ky, ky * in.sx + sy * in.ky,      sx * in.kx + kx * in.sy,
                ky * in.kx + sy * in.sy, sx * in.tx + kx * in.ty + tx, ky * in.tx + sy * in.ty + ty};
}

namespace {

// Deepest nesting of groups and references followed; deeper content is left
// out (a reference cycle would otherwise never end).
constexpr int kMaxDepth = 64;
// Most elements read from one document, references expanded: nested
// references that multiply each other would otherwise never finish.
constexpr std::size_t kMaxElements = std::size_t{1} << 20;

constexpr float kPi = std::numbers::pi_v<float>;

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::strchr(" \t\r\n\f", s.front())) s.remove_prefix(1);
  while (!s.empty() && std::strchr(" \t\r\n\f", s.back())) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// The element name without a namespace prefix.
std::string_view local_name(const pugi::xml_node& n) {
  std::string_view name = n.name();
  if (auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

// Leading number of `s`; `rest` receives what follows it.
std::optional<float> leading_number(std::string_view s, std::string_view* rest = nullptr) {
  s = trim(s);
  std::size_t skip = (!s.empty() && s.front() == '+') ? 1 : 0;
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data() + skip, s.data() + s.size(), v);
  if (ec == std::errc::invalid_argument) return std::nullopt;
  if (rest) *rest = std::string_view(ptr, static_cast<std::size_t>(s.data() + s.size() - ptr));
  return static_cast<float>(v);
}

// All numbers of a list separated by blanks or commas.
std::vector<float> number_list(std::string_view s) {
  std::vector<float> out;
  while (true) {
    while (!s.empty() && (std::strchr(" \t\r\n\f,", s.front()))) s.remove_prefix(1);
    if (s.empty()) break;
    std::string_view rest;
    auto v = leading_number(s, &rest);
    if (!v || rest.size() == s.size()) break;
    out.push_back(*v);
    s = rest;
  }
  return out;
}

enum class Axis { X, Y, Diagonal };

// The drawing state that children inherit.
struct Context {
  Affine transform;
  std::optional<Paint> fill = Paint{Rgb8{0, 0, 0}};  // black unless said otherwise
  std::optional<Paint> stroke;                       // none unless said otherwise
  Rgb8 color{0, 0, 0};                               // what "currentColor" names
  float viewport_w = 100.0f, viewport_h = 100.0f;    // for percentages
  int depth = 0;
};

class Reader {
 public:
  explicit Reader(const pugi::xml_document& doc) {
    for (const pugi::xpath_node& x : doc.select_nodes("//*[@id]"))
      ids_.emplace(x.node().attribute("id").value(), x.node());
  }

  float length(std::string_view text, Axis axis, const Context& ctx, float fallback = 0.0f) const {
    std::string_view unit;
    auto v = leading_number(text, &unit);
    if (!v) return fallback;
    unit = trim(unit);
    if (unit.empty() || unit == "px") return *v;
    if (unit == "pt") return *v * 4.0f / 3.0f;
    if (unit == "pc") return *v * 16.0f;
    if (unit == "mm") return *v * 96.0f / 25.4f;
    if (unit == "cm") return *v * 96.0f / 2.54f;
    if (unit == "in") return *v * 96.0f;
    if (unit == "em") return *v * 16.0f;
    if (unit == "ex") return *v * 8.0f;
    if (unit == "%") {
      const float base =
          axis == Axis::X ? ctx.viewport_w
          : axis == Axis::Y
              ? ctx.viewport_h
              : std::sqrt((ctx.viewport_w * ctx.viewport_w + ctx.viewport_h * ctx.viewport_h) / 2.0f);
      return *v / 100.0f * base;
    }
    return fallback;
  }

  float attr_length(const pugi::xml_node& n, const char* name, Axis axis, const Context& ctx,
                    float fallback = 0.0f) const {
    const pugi::xml_attribute a = n.attribute(name);
    return a ? length(a.value(), axis, ctx, fallback) : fallback;
  }

  // Paint text: a colour, "none", "currentColor", or a reference (other).
  // Paint text: a colour, "none", "currentColor", or a reference (other).
  // Unreadable text leaves `paint` (the inherited value) as it is.
  static void read_paint(std::string_view text, std::optional<Paint>& paint, Rgb8 current) {
    text = trim(text);
    if (text == "inherit") return;
    if (text == "none" || text == "transparent") {
      paint.reset();
    } else if (iequals(text, "currentColor")) {
      paint = Paint{current};
    } else if (text.starts_with("url(")) {
      paint = Paint{};
    } else if (auto c = parse_colour(text)) {
      paint = Paint{*c};
    }
  }

  // Applies one presentation property.
  static void property(Context& ctx, std::string_view name, std::string_view value, bool& hidden) {
    name = trim(name);
    value = trim(value);
    if (name == "display" && value == "none") hidden = true;
    if (name == "color") {
      if (auto c = parse_colour(value)) ctx.color = *c;
    } else if (name == "fill") {
      read_paint(value, ctx.fill, ctx.color);
    } else if (name == "stroke") {
      read_paint(value, ctx.stroke, ctx.color);
    }
  }

  // The element's own context: attributes first, then its style attribute.
  static Context styled(const pugi::xml_node& n, Context ctx, bool& hidden) {
    hidden = false;
    // "color" first, so that "currentColor" in the same element sees it.
    for (const char* name : {"color", "display", "fill", "stroke"})
      if (auto a = n.attribute(name)) property(ctx, name, a.value(), hidden);
    std::string_view style = n.attribute("style").value();
    while (!style.empty()) {
      const std::size_t semi = style.find(';');
      const std::string_view decl = style.substr(0, semi);
      if (auto colon = decl.find(':'); colon != std::string_view::npos)
        property(ctx, decl.substr(0, colon), decl.substr(colon + 1), hidden);
      if (semi == std::string_view::npos) break;
      style.remove_prefix(semi + 1);
    }
    if (auto t = n.attribute("transform")) ctx.transform = ctx.transform * parse_transform(t.value());
    return ctx;
  }

  // The transform that maps a view box onto a viewport of w × h.
  static Affine view_box_transform(std::string_view view_box, std::string_view aspect, float w, float h) {
    const auto vb = number_list(view_box);
    if (vb.size() != 4 || !(vb[2] > 0.0f) || !(vb[3] > 0.0f)) return {};
    float scale_x = w / vb[2], scale_y = h / vb[3];
    aspect = trim(aspect);
    const bool none = aspect.starts_with("none");
    const bool slice = aspect.find("slice") != std::string_view::npos;
    float ax = 0.5f, ay = 0.5f;
    if (!none && !aspect.empty()) {
      if (aspect.find("xMin") != std::string_view::npos) ax = 0.0f;
      if (aspect.find("xMax") != std::string_view::npos) ax = 1.0f;
      if (aspect.find("YMin") != std::string_view::npos) ay = 0.0f;
      if (aspect.find("YMax") != std::string_view::npos) ay = 1.0f;
    }
    if (!none) scale_x = scale_y = slice ? std::max(scale_x, scale_y) : std::min(scale_x, scale_y);
    const float tx = (w - vb[2] * scale_x) * ax - vb[0] * scale_x;
    const float ty = (h - vb[3] * scale_y) * ay - vb[1] * scale_y;
    return Affine{scale_x, 0.0f, 0.0f, scale_y, tx, ty};
  }

  void children(const pugi::xml_node& parent, const Context& ctx, GroupNode& out) const {
    for (pugi::xml_node child : parent.children()) {
      if (child.type() == pugi::node_element) element(child, ctx, out);
    }
  }

  void element(const pugi::xml_node& n, const Context& parent, GroupNode& out) const {
    if (parent.depth >= kMaxDepth || ++expanded_ > kMaxElements) return;
    const std::string_view name = local_name(n);
    bool hidden = false;
    Context ctx = styled(n, parent, hidden);
    ++ctx.depth;
    if (hidden) return;
    if (name == "g" || name == "a" || name == "switch") {
      GroupNode g;
      children(n, ctx, g);
      out.children.push_back(Node{std::move(g)});
    } else if (name == "svg") {
      nested_viewport(n, ctx, out);
    } else if (name == "use") {
      use(n, ctx, out);
    } else if (auto segments = shape(n, name, ctx)) {
      if (!segments->empty())
        out.children.push_back(Node{PathNode{ctx.transform, ctx.stroke, ctx.fill, std::move(*segments)}});
    }
  }

  void nested_viewport(const pugi::xml_node& n, Context ctx, GroupNode& out) const {
    const float x = attr_length(n, "x", Axis::X, ctx), y = attr_length(n, "y", Axis::Y, ctx);
    const float w = attr_length(n, "width", Axis::X, ctx, ctx.viewport_w);
    const float h = attr_length(n, "height", Axis::Y, ctx, ctx.viewport_h);
    ctx.transform =
        ctx.transform * Affine{1, 0, 0, 1, x, y} *
        view_box_transform(n.attribute("viewBox").value(), n.attribute("preserveAspectRatio").value(), w, h);
    ctx.viewport_w = w;
    ctx.viewport_h = h;
    GroupNode g;
    children(n, ctx, g);
    out.children.push_back(Node{std::move(g)});
  }

  void use(const pugi::xml_node& n, Context ctx, GroupNode& out) const {
    std::string_view href = n.attribute("href").value();
    if (href.empty()) href = n.attribute("xlink:href").value();
    if (!href.starts_with("#")) return;
    const auto it = ids_.find(std::string(href.substr(1)));
    if (it == ids_.end()) return;
    ctx.transform = ctx.transform *
                    Affine{1, 0, 0, 1, attr_length(n, "x", Axis::X, ctx), attr_length(n, "y", Axis::Y, ctx)};
    GroupNode g;
    if (local_name(it->second) == "symbol") {
      bool hidden = false;
      Context inner = styled(it->second, ctx, hidden);
      ++inner.depth;
      if (!hidden) children(it->second, inner, g);
    } else {
      element(it->second, ctx, g);
    }
    out.children.push_back(Node{std::move(g)});
  }

  // The outline of a drawable element; nothing for elements that draw no path.
  std::optional<std::vector<PathSegment>> shape(const pugi::xml_node& n, std::string_view name,
                                                const Context& ctx) const {
    using K = PathSegment::Kind;
    std::vector<PathSegment> s;
    const auto num = [&](const char* a, Axis axis) { return attr_length(n, a, axis, ctx); };
    if (name == "path") {
      parse_path_data(n.attribute("d").value(), s, false);
    } else if (name == "line") {
      s.push_back({K::MoveTo, {}, {}, {num("x1", Axis::X), num("y1", Axis::Y)}});
      s.push_back({K::LineTo, {}, {}, {num("x2", Axis::X), num("y2", Axis::Y)}});
    } else if (name == "polyline" || name == "polygon") {
      const auto v = number_list(n.attribute("points").value());
      for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        s.push_back({i == 0 ? K::MoveTo : K::LineTo, {}, {}, {v[i], v[i + 1]}});
      if (s.size() < 2) s.clear();
      if (!s.empty() && name == "polygon") s.push_back({K::Close, {}, {}, s.front().p});
    } else if (name == "rect") {
      rect(num("x", Axis::X), num("y", Axis::Y), num("width", Axis::X), num("height", Axis::Y), n, ctx, s);
    } else if (name == "circle") {
      const float r = num("r", Axis::Diagonal);
      ellipse(num("cx", Axis::X), num("cy", Axis::Y), r, r, s);
    } else if (name == "ellipse") {
      ellipse(num("cx", Axis::X), num("cy", Axis::Y), num("rx", Axis::X), num("ry", Axis::Y), s);
    } else {
      return std::nullopt;
    }
    return s;
  }

  void rect(float x, float y, float w, float h, const pugi::xml_node& n, const Context& ctx,
            std::vector<PathSegment>& s) const {
    using K = PathSegment::Kind;
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    const pugi::xml_attribute arx = n.attribute("rx"), ary = n.attribute("ry");
    float rx = arx ? length(arx.value(), Axis::X, ctx) : -1.0f;
    float ry = ary ? length(ary.value(), Axis::Y, ctx) : -1.0f;
    if (rx < 0.0f) rx = std::max(ry, 0.0f);
    if (ry < 0.0f) ry = rx;
    rx = std::min(rx, w / 2.0f);
    ry = std::min(ry, h / 2.0f);
    if (rx <= 0.0f || ry <= 0.0f) {
      s.push_back({K::MoveTo, {}, {}, {x, y}});
      s.push_back({K::LineTo, {}, {}, {x + w, y}});
      s.push_back({K::LineTo, {}, {}, {x + w, y + h}});
      s.push_back({K::LineTo, {}, {}, {x, y + h}});
      s.push_back({K::Close, {}, {}, {x, y}});
      return;
    }
    const auto arc = [&](Vec2 from, Vec2 to) { append_arc(s, from, rx, ry, 0.0f, false, true, to); };
    s.push_back({K::MoveTo, {}, {}, {x + rx, y}});
    s.push_back({K::LineTo, {}, {}, {x + w - rx, y}});
    arc({x + w - rx, y}, {x + w, y + ry});
    s.push_back({K::LineTo, {}, {}, {x + w, y + h - ry}});
    arc({x + w, y + h - ry}, {x + w - rx, y + h});
    s.push_back({K::LineTo, {}, {}, {x + rx, y + h}});
    arc({x + rx, y + h}, {x, y + h - ry});
    s.push_back({K::LineTo, {}, {}, {x, y + ry}});
    arc({x, y + ry}, {x + rx, y});
    s.push_back({K::Close, {}, {}, {x + rx, y}});
  }

  static void ellipse(float cx, float cy, float rx, float ry, std::vector<PathSegment>& s) {
    using K = PathSegment::Kind;
    if (!(rx > 0.0f) || !(ry > 0.0f)) return;
    // Four quarter arcs, each one cubic.
    constexpr float k = 0.5522847498f;
    const Vec2 e{cx + rx, cy}, sth{cx, cy + ry}, w{cx - rx, cy}, n{cx, cy - ry};
    s.push_back({K::MoveTo, {}, {}, e});
    s.push_back({K::CubicTo, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, sth});
    s.push_back({K::CubicTo, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, w});
    s.push_back({K::CubicTo, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, n});
    s.push_back({K::CubicTo, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, e});
    s.push_back({K::Close, {}, {}, e});
  }

 private:
  std::unordered_map<std::string, pugi::xml_node> ids_;
  mutable std::size_t expanded_ = 0;
};

struct NamedColour {
  std::string_view name;
  Rgb8 rgb;
};

constexpr NamedColour kNamedColours[] = {
    {"aqua", {0, 255, 255}},        {"black", {0, 0, 0}},           {"blue", {0, 0, 255}},
    {"brown", {165, 42, 42}},       {"coral", {255, 127, 80}},      {"crimson", {220, 20, 60}},
    {"cyan", {0, 255, 255}},        {"darkblue", {0, 0, 139}},      {"darkgray", {169, 169, 169}},
    {"darkgreen", {0, 100, 0}},     {"darkgrey", {169, 169, 169}},  {"darkorange", {255, 140, 0}},
    {"darkred", {139, 0, 0}},       {"darkviolet", {148, 0, 211}},  {"deeppink", {255, 20, 147}},
    {"deepskyblue", {0, 191, 255}}, {"fuchsia", {255, 0, 255}},     {"gold", {255, 215, 0}},
    {"gray", {128, 128, 128}},      {"green", {0, 128, 0}},         {"greenyellow", {173, 255, 47}},
    {"grey", {128, 128, 128}},      {"hotpink", {255, 105, 180}},   {"indigo", {75, 0, 130}},
    {"lightblue", {173, 216, 230}}, {"lightgray", {211, 211, 211}}, {"lightgreen", {144, 238, 144}},
    {"lightgrey", {211, 211, 211}}, {"lime", {0, 255, 0}},          {"limegreen", {50, 205, 50}},
    {"magenta", {255, 0, 255}},     {"maroon", {128, 0, 0}},        {"navy", {0, 0, 128}},
    {"olive", {128, 128, 0}},       {"orange", {255, 165, 0}},      {"orangered", {255, 69, 0}},
    {"pink", {255, 192, 203}},      {"purple", {128, 0, 128}},      {"red", {255, 0, 0}},
    {"silver", {192, 192, 192}},    {"skyblue", {135, 206, 235}},   {"teal", {0, 128, 128}},
    {"tomato", {255, 99, 71}},      {"turquoise", {64, 224, 208}},  {"violet", {238, 130, 238}},
    {"white", {255, 255, 255}},     {"yellow", {255, 255, 0}},      {"yellowgreen", {154, 205, 50}},
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(c | 0x20);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<Rgb8> parse_colour(std::string_view text) {
  text = trim(text);
  if (text.starts_with("#")) {
    const std::string_view h = text.substr(1);
    int d[6];
    if (h.size() != 3 && h.size() != 6) return std::nullopt;
    for (std::size_t i = 0; i < h.size(); ++i)
      if ((d[i] = hex_digit(h[i])) < 0) return std::nullopt;
    if (h.size() == 3)
      return Rgb8{static_cast<std::uint8_t>(d[0] * 17), static_cast<std::uint8_t>(d[1] * 17),
                  static_cast<std::uint8_t>(d[2] * 17)};
    return Rgb8{static_cast<std::uint8_t>(d[0] * 16 + d[1]), static_cast<std::uint8_t>(d[2] * 16 + d[3]),
                static_cast<std::uint8_t>(d[4] * 16 + d[5])};
  }
  if (text.starts_with("rgb(") && text.ends_with(")")) {
    std::string_view body = text.substr(4, text.size() - 5);
    std::uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
      while (!body.empty() && std::strchr(" \t,", body.front())) body.remove_prefix(1);
      std::string_view rest;
      auto v = leading_number(body, &rest);
      if (!v || rest.size() == body.size()) return std::nullopt;
      rest = trim(rest);
      const bool percent = rest.starts_with("%");
      if (percent) rest.remove_prefix(1);
      c[i] = color_channel_u8(percent ? *v * 2.55f : *v);
      body = rest;
    }
    return Rgb8{c[0], c[1], c[2]};
  }
  for (const NamedColour& n : kNamedColours)
    if (iequals(n.name, text)) return n.rgb;
  return std::nullopt;
}

Affine parse_transform(std::string_view text) {
  Affine total;
  while (true) {
    text = trim(text);
    while (!text.empty() && text.front() == ',') text = trim(text.substr(1));
    if (text.empty()) return total;
    const std::size_t open = text.find('('), close = text.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    const std::string_view name = trim(text.substr(0, open));
    const auto a = number_list(text.substr(open + 1, close - open - 1));
    Affine t;
    if (name == "matrix" && a.size() == 6) {
      t = Affine{a[0], a[1], a[2], a[3], a[4], a[5]};
    } else if (name == "translate" && (a.size() == 1 || a.size() == 2)) {
      t = Affine{1, 0, 0, 1, a[0], a.size() == 2 ? a[1] : 0.0f};
    } else if (name == "scale" && (a.size() == 1 || a.size() == 2)) {
      t = Affine{a[0], 0, 0, a.size() == 2 ? a[1] : a[0], 0, 0};
    } else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
      const float r = a[0] * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
      t = Affine{c, s, -s, c, 0, 0};
      if (a.size() == 3) t = Affine{1, 0, 0, 1, a[1], a[2]} * t * Affine{1, 0, 0, 1, -a[1], -a[2]};
    } else if (name == "skewX" && a.size() == 1) {
      t = Affine{1, 0, std::tan(a[0] * kPi / 180.0f), 1, 0, 0};
    } else if (name == "skewY" && a.size() == 1) {
      t = Affine{1, std::tan(a[0] * kPi / 180.0f), 0, 1, 0, 0};
    } else {
      return {};
    }
    total = total * t;
    text.remove_prefix(close + 1);
  }
}

std::expected<Document, std::string> parse_document(std::string_view text) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!parsed) return std::unexpected(fmt::format("{} at offset {}", parsed.description(), parsed.offset));
  const pugi::xml_node root = doc.document_element();
  if (local_name(root) != "svg") return std::unexpected(std::string("the root element is not svg"));

  const Reader reader(doc);
  Context ctx;
  const auto vb = number_list(root.attribute("viewBox").value());
  const bool has_vb = vb.size() == 4 && vb[2] > 0.0f && vb[3] > 0.0f;
  const auto size_attr = [&](const char* name, Axis axis) -> std::optional<float> {
    std::string_view v = trim(root.attribute(name).value());
    if (v.empty() || v.ends_with("%")) return std::nullopt;
    return reader.length(v, axis, ctx, std::numeric_limits<float>::quiet_NaN());
  };
  std::optional<float> w = size_attr("width", Axis::X), h = size_attr("height", Axis::Y);
  // A missing size follows the view box, keeping its proportions.
  if (!w) w = has_vb ? (h ? *h * vb[2] / vb[3] : vb[2]) : 100.0f;
  if (!h) h = has_vb ? *w * vb[3] / vb[2] : 100.0f;
  Document out;
  out.width = std::isnan(*w) ? 0.0f : *w;
  out.height = std::isnan(*h) ? 0.0f : *h;
  ctx.viewport_w = has_vb ? vb[2] : out.width;
  ctx.viewport_h = has_vb ? vb[3] : out.height;
  if (has_vb)
    ctx.transform =
        Reader::view_box_transform(root.attribute("viewBox").value(),
                                   root.attribute("preserveAspectRatio").value(), out.width, out.height);
  bool hidden = false;
  ctx = Reader::styled(root, ctx, hidden);
  if (!hidden) reader.children(root, ctx, out.root);
  return out;
}

}  // namespace quorvexia::engine::input::svg
