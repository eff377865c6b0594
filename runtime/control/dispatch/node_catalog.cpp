// The node-kind catalogue: groups over the engine's menu order, the compact
// and full entries, search ranking.

#include "runtime/control/dispatch/node_catalog.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/catalog/search.hpp"
#include "engine/graph/model/rate_wiring.hpp"
#include "engine/graph/port_rate.hpp"
#include "engine/graph/schema/config.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime::node_catalog {

namespace {

namespace graph = engine::graph;
namespace json = engine::json;

constexpr std::string_view kDefaultFont = "HersheySans1.svg";

// The kinds of each group, by serialised name; the order inside a group is
// the engine catalogue's.
constexpr std::array<std::string_view, 14> kGenerators = {
    "Oscillator", "Phasor",   "Bpm",      "Noise",    "Random",   "Counter",    "Envelope",
    "Sequencer",  "AudioInput", "DmxInput", "OscInput", "MidiInput", "LaserIndex", "Timecode"};
constexpr std::array<std::string_view, 31> kFrames = {
    "Circle",      "Square",  "Polygon",  "Star",   "Wave",   "Rose",     "Spiral",          "Spirograph",
    "Rosette",     "WaveformTunnel", "Line", "SpectrumBars", "Cube", "Pyramid", "Octahedron", "Sphere",
    "Cylinder",    "ParametricCurve", "File", "Ndi", "Text", "Draw", "TrimPath", "CameraProjection",
    "Duplicator",  "Dotter",  "Colorize", "Brightness", "LaserChase", "Merge", "FrameSwitch"};
constexpr std::array<std::string_view, 21> kMath = {
    "Add", "Subtract", "Multiply", "Divide", "Sin",     "Cos",          "Abs",       "Power",   "Min",   "Max",  "Mod",
    "Clamp", "Mix",    "MapRange", "Remap",  "ScalarSwitch", "MultiplyAdd", "FromPolar", "ToPolar", "Color", "ToChannelsRgb"};
constexpr std::array<std::string_view, 1> kOutputs = {"Output"};
constexpr std::array<std::string_view, 1> kAnnotations = {"Note"};
constexpr std::array<std::span<const std::string_view>, 5> kGroups = {kGenerators, kFrames, kMath, kOutputs,
                                                                      kAnnotations};

struct Keywords {
  std::string_view kind;
  std::span<const std::string_view> words;
};
constexpr std::array<std::string_view, 5> kCounterWords = {"count", "increment", "accumulate", "step", "beat"};
constexpr std::array<std::string_view, 6> kDrawWords = {"drawing", "sketch", "pencil", "pen", "path", "ink"};
constexpr std::array<std::string_view, 4> kTrimWords = {"progress", "reveal", "draw on", "write on"};
constexpr std::array<std::string_view, 5> kCameraWords = {"move", "position", "rotate", "transform", "perspective"};
constexpr std::array<std::string_view, 5> kDuplicatorWords = {"copy", "repeat", "array", "rotate", "clone"};
constexpr std::array<std::string_view, 4> kColorizeWords = {"tint", "gradient", "rainbow", "hue"};
constexpr std::array<std::string_view, 6> kRemapWords = {"curve", "shaper", "transfer", "response", "lookup",
                                                         "envelope"};
constexpr std::array<std::string_view, 7> kSwitchWords = {"blend", "cut",        "fade",     "wipe",
                                                          "morph", "transition", "crossfade"};
constexpr std::array<Keywords, 8> kKeywords = {{{"Counter", kCounterWords},
                                                {"Draw", kDrawWords},
                                                {"TrimPath", kTrimWords},
                                                {"CameraProjection", kCameraWords},
                                                {"Duplicator", kDuplicatorWords},
                                                {"Colorize", kColorizeWords},
                                                {"Remap", kRemapWords},
                                                {"FrameSwitch", kSwitchWords}}};

// Configuration fields that set the same value as an input.
struct Mirror {
  graph::ConfigField field;
  std::string_view input;
};
constexpr std::array<Mirror, 11> kMirrors = {{{graph::ConfigField::RoseN, "rose_n"},
                                              {graph::ConfigField::RoseD, "rose_d"},
                                              {graph::ConfigField::EnvelopeDuration, "duration"},
                                              {graph::ConfigField::AudioGain, "gain"},
                                              {graph::ConfigField::AudioFreqLow, "freq_low"},
                                              {graph::ConfigField::AudioFreqHigh, "freq_high"},
                                              {graph::ConfigField::DefaultColor, "color"},
                                              {graph::ConfigField::TextScaleX, "scale_x"},
                                              {graph::ConfigField::TextScaleY, "scale_y"},
                                              {graph::ConfigField::TextLetterSpacing, "spacing"},
                                              {graph::ConfigField::TextTrim, "trim"}}};

std::optional<std::string_view> mirrored_input(graph::ConfigField field) {
  for (const Mirror& m : kMirrors)
    if (m.field == field) return m.input;
  return std::nullopt;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string lowered_trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

json::Value number(float f) { return json::Value(static_cast<double>(f)); }

json::Value kind_json(const graph::NodeKind& kind) {
  json::TreeWriter w;
  write_json(w, kind);
  return w.take();
}

std::string_view type_name(graph::PortType t) {
  switch (t) {
    case graph::PortType::Frame:
      return "frame";
    case graph::PortType::Color:
      return "color";
    default:
      return "scalar";
  }
}

json::Value input_default(const graph::InputSpec& input) {
  if (input.port_type == graph::PortType::Frame) return json::Value();
  if (const auto* c = std::get_if<graph::ColorDefault>(&input.default_value)) {
    return json::Value(json::Array{number(c->r), number(c->g), number(c->b)});
  }
  if (const auto* b = std::get_if<graph::BoolDefault>(&input.default_value)) return json::Value(b->on);
  if (input.port_type == graph::PortType::Color) return json::Value();
  return number(std::get<graph::ScalarDefault>(input.default_value).value);
}

json::Value input_object(const graph::NodeKind& kind, const graph::InputSpec& input) {
  const bool scalar = input.port_type == graph::PortType::Scalar;
  json::Object o{
      {"key", json::Value(input.key)},
      {"label", json::Value(input.label)},
      {"type", json::Value(type_name(input.port_type))},
      {"default", input_default(input)},
      {"min", scalar ? number(input.min) : json::Value()},
      {"max", scalar ? number(input.max) : json::Value()},
      {"step", scalar ? number(input.step) : json::Value()},
      {"display", sorted_object({{"decimals", json::Value(static_cast<std::uint64_t>(input.decimals))},
                                 {"scale", number(input.scale)},
                                 {"suffix", input.suffix ? json::Value(*input.suffix) : json::Value()}})},
      {"switch", json::Value(input.is_switch)},
      {"description", input.description ? json::Value(*input.description) : json::Value()},
  };
  if (scalar) {
    if (auto u = unit(input)) o.push_back({"unit", json::Value(std::move(*u))});
  }
  if (auto rate = graph::schema::rate::input_rate(kind, input.key)) o.push_back({"rate", json::Value(graph::rate_word(*rate))});
  return sorted_object(std::move(o));
}

json::Value output_object(const graph::NodeKind& kind, const graph::OutputSpec& output) {
  json::Object o{{"key", json::Value(output.key)},
                 {"label", json::Value(output.label)},
                 {"type", json::Value(type_name(output.port_type))}};
  if (auto rate = graph::schema::rate::output_rate(kind, output.key)) o.push_back({"rate", json::Value(graph::rate_word(*rate))});
  return sorted_object(std::move(o));
}

std::string compact_input(const graph::NodeKind& kind, const graph::InputSpec& input) {
  std::string text(input.key);
  if (input.port_type == graph::PortType::Color) {
    text += " (color)";
  } else if (input.port_type == graph::PortType::Frame) {
    text += " (frame)";
  } else if (input.is_switch) {
    text += " 0|1";
  } else if (input.max < std::numeric_limits<float>::max()) {
    text += fmt::format(" {}..{}", input.min, input.max);
    if (auto u = unit(input)) text += " " + *u;
  }
  if (auto rate = graph::schema::rate::input_rate(kind, input.key)) text += fmt::format(" @{}", graph::rate_word(*rate));
  return text;
}

std::string compact_output(const graph::NodeKind& kind, const graph::OutputSpec& output) {
  std::string text(output.key);
  const auto rate = graph::schema::rate::output_rate(kind, output.key);
  if (rate && *rate != graph::OutputRate::Inputs) text += fmt::format(" @{}", graph::rate_word(*rate));
  return text;
}

std::string joined_path(graph::ConfigField field) {
  std::string out;
  for (std::string_view segment : graph::path(field)) {
    if (!out.empty()) out += ".";
    out += segment;
  }
  return out;
}

json::Value compact_config_value(graph::ConfigField field) {
  const graph::FieldValues values = graph::values(field);
  std::string text;
  if (const auto* c = std::get_if<graph::FieldValues::Choices>(&values.kind)) return json::Value(c->values);
  if (const auto* b = std::get_if<graph::FieldValues::Bool>(&values.kind)) {
    text = b->inverted ? fmt::format("bool, true = {} off", graph::label(field)) : "bool";
  } else if (const auto* i = std::get_if<graph::FieldValues::Integer>(&values.kind)) {
    text = i->max ? fmt::format("{}..{}", i->min, *i->max) : fmt::format("{}..", i->min);
  } else if (const auto* n = std::get_if<graph::FieldValues::Number>(&values.kind)) {
    text = fmt::format("{}..{}", n->min, n->max);
  } else if (std::holds_alternative<graph::FieldValues::Text>(values.kind)) {
    text = "string";
  } else if (std::holds_alternative<graph::FieldValues::Color>(values.kind)) {
    text = "[r,g,b]";
  } else {
    text = "object";
  }
  if (auto input = mirrored_input(field)) text = fmt::format("{}; see input {}", text, *input);
  return json::Value(std::move(text));
}

json::Value full_config_field(graph::ConfigField field) {
  json::Array path;
  for (std::string_view segment : graph::path(field)) path.emplace_back(segment);
  const std::string_view description = graph::description(field);
  json::Object o{{"field", json::Value(graph::name(field))},
                 {"label", json::Value(graph::label(field))},
                 {"description", description.empty() ? json::Value() : json::Value(description)},
                 {"path", json::Value(std::move(path))}};
  if (auto input = mirrored_input(field)) o.push_back({"input", json::Value(*input)});
  const graph::FieldValues values = graph::values(field);
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, graph::FieldValues::Bool>) {
          o.push_back({"type", json::Value("bool")});
          o.push_back({"inverted", json::Value(v.inverted)});
        } else if constexpr (std::is_same_v<V, graph::FieldValues::Integer>) {
          o.push_back({"type", json::Value("integer")});
          o.push_back({"min", json::Value(v.min)});
          o.push_back({"max", v.max ? json::Value(*v.max) : json::Value()});
        } else if constexpr (std::is_same_v<V, graph::FieldValues::Number>) {
          o.push_back({"type", json::Value("number")});
          o.push_back({"min", number(v.min)});
          o.push_back({"max", number(v.max)});
        } else if constexpr (std::is_same_v<V, graph::FieldValues::Text>) {
          o.push_back({"type", json::Value("string")});
        } else if constexpr (std::is_same_v<V, graph::FieldValues::Color>) {
          o.push_back({"type", json::Value("color")});
        } else if constexpr (std::is_same_v<V, graph::FieldValues::Structured>) {
          o.push_back({"type", json::Value("object")});
        } else {
          o.push_back({"type", json::Value("choice")});
          o.push_back({"options", json::Value(v.values)});
        }
      },
      values.kind);
  return sorted_object(std::move(o));
}

json::Value compact_entry(const graph::NodeKind& kind, std::string_view description) {
  const graph::NodeSchema schema = graph::schema_for(kind);
  json::Object o{{"kind", kind_json(kind)},
                 {"label", json::Value(kind.title())},
                 {"description", json::Value(description)}};
  if (!schema.inputs.empty()) {
    json::Array inputs;
    for (const auto& input : schema.inputs) inputs.emplace_back(compact_input(kind, input));
    o.push_back({"inputs", json::Value(std::move(inputs))});
  }
  if (!schema.outputs.empty()) {
    json::Array outputs;
    for (const auto& output : schema.outputs) outputs.emplace_back(compact_output(kind, output));
    o.push_back({"outputs", json::Value(std::move(outputs))});
  }
  json::Object config;
  for (graph::ConfigField field : graph::settings::kind_settings(kind)) {
    config.push_back({joined_path(field), compact_config_value(field)});
  }
  if (kind.is<graph::kinds::Text>()) {
    config.push_back({"settings.font_path",
                      json::Value(fmt::format("bundled font name, default {}; the full view lists them", kDefaultFont))});
  }
  if (!config.empty()) o.push_back({"config", sorted_object(std::move(config))});
  return sorted_object(std::move(o));
}

json::Value full_entry(const graph::NodeKind& kind, std::string_view category, std::string_view description,
                       std::span<const std::string_view> bundled_fonts) {
  json::Value entry = ports(kind);
  json::Object& o = *entry.object();
  json::Array keywords;
  for (const Keywords& k : kKeywords) {
    if (k.kind == kind.name())
      for (std::string_view w : k.words) keywords.emplace_back(w);
  }
  json::Array config;
  for (graph::ConfigField field : graph::settings::kind_settings(kind)) config.push_back(full_config_field(field));
  for (json::Value& font : text_font(kind, bundled_fonts)) config.push_back(std::move(font));
  json::Array variants;
  for (const graph::NodeKind& variant : graph::catalog::port_variants(kind)) variants.push_back(ports(variant));
  o.push_back({"category", json::Value(category)});
  o.push_back({"label", json::Value(kind.title())});
  o.push_back({"description", json::Value(description)});
  o.push_back({"keywords", json::Value(std::move(keywords))});
  o.push_back({"config", json::Value(std::move(config))});
  o.push_back({"variants", json::Value(std::move(variants))});
  return sorted_object(std::move(o));
}

}  // namespace

std::optional<std::string_view> category_of(const graph::NodeKind& kind) {
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    if (std::find(kGroups[g].begin(), kGroups[g].end(), kind.name()) != kGroups[g].end()) return kCategories[g];
  }
  return std::nullopt;
}

std::optional<std::string> unit(const graph::InputSpec& input) {
  const float f = input.unit_factor;
  if (f == 720.0f || f == 180.0f || f == 360.0f) return fmt::format("×{}°", f);
  if (f != 1.0f) return fmt::format("×{}", f);
  if (input.scale == 1.0f && input.suffix) return std::string(*input.suffix);
  return std::nullopt;
}

json::Array text_font(const graph::NodeKind& kind, std::span<const std::string_view> bundled_fonts) {
  json::Array out;
  if (!kind.is<graph::kinds::Text>()) return out;
  json::Array options;
  for (std::string_view font : bundled_fonts) options.emplace_back(font);
  out.push_back(sorted_object(
      {{"field", json::Value("TextFont")},
       {"label", json::Value("Font")},
       {"description",
        json::Value("A bundled font's file name from `options` (single-stroke `.svg` fonts draw each letter once, "
                    "outline `.ttf` fonts trace around it), or the path of a font file. Left out, the node uses "
                    "`default`. A bundled name is stored as that font's path.")},
       {"path", json::Value(json::Array{json::Value("settings"), json::Value("font_path")})},
       {"type", json::Value("font")},
       {"options", json::Value(std::move(options))},
       {"default", json::Value(kDefaultFont)}}));
  return out;
}

json::Value ports(const graph::NodeKind& kind) {
  const graph::NodeSchema schema = graph::schema_for(kind);
  json::Array inputs;
  for (const auto& input : schema.inputs) inputs.push_back(input_object(kind, input));
  json::Array outputs;
  for (const auto& output : schema.outputs) outputs.push_back(output_object(kind, output));
  return sorted_object({{"kind", kind_json(kind)},
                        {"inputs", json::Value(std::move(inputs))},
                        {"outputs", json::Value(std::move(outputs))}});
}

std::expected<json::Value, std::string> node_kind_catalogue(std::optional<std::string_view> category,
                                                            std::optional<std::string_view> query, bool compact,
                                                            std::span<const std::string_view> bundled_fonts) {
  if (category && std::none_of(kCategories.begin(), kCategories.end(),
                               [&](std::string_view c) { return equals_ignoring_case(c, *category); })) {
    std::string names;
    for (std::string_view c : kCategories) names += (names.empty() ? "" : ", ") + std::string(c);
    return std::unexpected(fmt::format("unknown node category '{}'; one of {}", *category, names));
  }
  const std::string q = lowered_trimmed(query.value_or(""));

  struct Ranked {
    std::uint8_t rank = 0;
    json::Value entry;
  };
  std::vector<Ranked> kept;
  const auto entries = graph::catalog::entries();
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    if (category && !equals_ignoring_case(kCategories[g], *category)) continue;
    for (const auto& entry : entries) {
      graph::NodeKind kind = entry.constructor();
      const auto& group = kGroups[g];
      if (std::find(group.begin(), group.end(), kind.name()) == group.end()) continue;
      std::uint8_t rank = 0;
      if (!q.empty()) {
        const auto r = graph::catalog::search::search_rank(kind, entry.description, q);
        if (!r) continue;
        rank = *r;
      }
      kept.push_back({rank, compact ? compact_entry(kind, entry.description)
                                    : full_entry(kind, kCategories[g], entry.description, bundled_fonts)});
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
  json::Array kinds;
  kinds.reserve(kept.size());
  for (Ranked& r : kept) kinds.push_back(std::move(r.entry));
  json::Array categories;
  for (std::string_view c : kCategories) categories.emplace_back(c);
  return sorted_object({{"categories", json::Value(std::move(categories))}, {"node_kinds", json::Value(std::move(kinds))}});
}

}  // namespace quorvexia::runtime::node_catalog
