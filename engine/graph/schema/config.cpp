#include "engine/graph/schema/config.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/clip/shape_settings.hpp"
#include "engine/clip/text_settings.hpp"
#include "engine/graph/controller_params.hpp"
#include "engine/graph/node_enums.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

namespace {

// The serialised names of the first `count` values of an enumeration, as the
// kind's writer writes them.
template <class E>
FieldValues choices(std::size_t count) {
  FieldValues::Choices c;
  c.values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) c.values.push_back(json::to_json_tree(static_cast<E>(i)));
  return FieldValues{std::move(c)};
}

FieldValues flag(bool inverted = false) { return FieldValues{FieldValues::Bool{inverted}}; }
FieldValues integer(std::uint64_t min, std::optional<std::uint64_t> max) {
  return FieldValues{FieldValues::Integer{min, max}};
}
FieldValues number(float min, float max) { return FieldValues{FieldValues::Number{min, max}}; }
FieldValues text() { return FieldValues{FieldValues::Text{}}; }
FieldValues structured() { return FieldValues{FieldValues::Structured{}}; }

constexpr std::size_t kSyncRateCount = 11;
constexpr std::size_t kLimitCount = 4;
constexpr std::size_t kResolutionCount = 4;

}  // namespace

FieldValues values(ConfigField f) {
  using CF = ConfigField;
  switch (f) {
    case CF::OscillatorWaveform:
      return choices<clip::WaveformType>(4);
    case CF::ShapeResolution:
      return choices<clip::ResolutionSetting>(kResolutionCount);
    case CF::AudioMode:
      return choices<clip::AudioOutputMode>(3);
    case CF::AudioChannel:
      return integer(0, std::nullopt);
    case CF::AudioFall:
      return number(0.01f, 5.0f);
    case CF::DotterCornerMode:
      return flag();
    case CF::DuplicatorMirrorMode:
      return choices<clip::MirrorMode>(3);
    case CF::NoiseSyncAcrossLasers:
      return flag();
    case CF::SequencerBipolar:
      return flag();
    case CF::SequencerBeats:
      return integer(1, 16);
    case CF::SequencerRate:
      return choices<clip::SyncRate>(kSyncRateCount);
    case CF::RandomSteps:
      return integer(1, 64);
    case CF::RandomSyncAcrossLasers:
      return flag();
    case CF::CounterCountOn:
      return choices<CountOn>(2);
    case CF::CounterLimit:
      return choices<MapRangeLimit>(kLimitCount);
    case CF::PhasorWrap:
      return flag(/*inverted=*/true);
    case CF::MapRangeLimit:
      return choices<MapRangeLimit>(kLimitCount);
    case CF::RemapBipolar:
      return flag();
    case CF::BlendMode:
      return choices<BlendMode>(4);
    case CF::LinePivot:
      return choices<clip::LinePivot>(3);
    case CF::PhasorBpmSync:
      return flag();
    case CF::PhasorSyncRate:
      return choices<clip::SyncRate>(kSyncRateCount);
    case CF::ChaseDirection:
      return choices<graph::ChaseDirection>(4);
    case CF::ChaseBpmSync:
      return flag();
    case CF::ChaseSyncRate:
      return choices<clip::SyncRate>(kSyncRateCount);
    case CF::RoseN:
      return integer(1, 12);
    case CF::RoseD:
      return integer(1, 8);
    case CF::ColorSpace:
      return choices<graph::ColorSpace>(3);
    case CF::EnvelopeDuration:
      return number(0.01f, 10.0f);
    case CF::CurveKeyframes:
      return structured();
    case CF::RemapCurve:
      return structured();
    case CF::SequencerSnap:
      return choices<clip::SequencerSnap>(6);
    case CF::SequencerSeed:
      return integer(0, std::numeric_limits<std::uint32_t>::max());
    case CF::AudioGain:
      return number(0.0f, 16.0f);
    case CF::AudioFreqLow:
      return number(20.0f, 20000.0f);
    case CF::AudioFreqHigh:
      return number(20.0f, 20000.0f);
    case CF::AudioWaveformWindow:
      return number(5.0f, 3000.0f);
    case CF::DmxUniverse:
      return integer(0, 32767);
    case CF::DmxChannel:
      return integer(1, 512);
    case CF::OscAddress:
      return text();
    case CF::OscArgIndex:
      return integer(0, 255);
    case CF::MidiChannel:
      return integer(0, 15);
    case CF::MidiSource:
      return choices<MidiInputSource>(2);
    case CF::MidiNumber:
      return integer(0, 127);
    case CF::DefaultColor:
      return FieldValues{FieldValues::Color{}};
    case CF::TextString:
      return text();
    case CF::TextAnchor:
      return choices<clip::AnchorX>(3);
    case CF::TextResolution:
      return choices<clip::ResolutionSetting>(kResolutionCount);
    case CF::TextScaleX:
      return number(-2.0f, 2.0f);
    case CF::TextScaleY:
      return number(-2.0f, 2.0f);
    case CF::TextLetterSpacing:
      return number(-0.5f, 2.0f);
    case CF::TextTrim:
      return number(-1.0f, 1.0f);
    case CF::DrawDocument:
      return structured();
    case CF::NoteText:
      return text();
    case CF::NoteWidth:
      return number(120.0f, 720.0f);
    case CF::CurveWidth:
      return number(240.0f, 1600.0f);
    case CF::DrawWidth:
      return number(200.0f, 1200.0f);
  }
  return structured();
}

namespace settings {
std::vector<ConfigField> kind_settings(const NodeKind& kind) {
  return kind_settings_for_ordinal(kind.ordinal());
}
}  // namespace settings

namespace config {

namespace {

using Code = ConfigError::Code;

std::unexpected<ConfigError> fail(Code code, std::string message) {
  return std::unexpected(ConfigError{code, std::move(message)});
}

std::unexpected<ConfigError> invalid(ConfigField f, std::string message) {
  return fail(Code::InvalidValue, std::string(name(f)) + ": " + message);
}

bool has_field(const NodeKind& kind, ConfigField f) {
  const auto fields = settings::kind_settings(kind);
  return std::find(fields.begin(), fields.end(), f) != fields.end();
}

std::unexpected<ConfigError> not_a_field(const NodeKind& kind, ConfigField f) {
  return fail(Code::NotAField,
              std::string(kind.name()) + " has no configuration field " + std::string(name(f)));
}

// The members of the kind's parameter object in its document-tree form;
// none for a kind without parameters.
json::Value* params_object(json::Value& tree) {
  json::Object* outer = tree.object();
  if (outer == nullptr || outer->size() != 1) return nullptr;
  json::Value& payload = (*outer)[0].value;
  return payload.is_object() ? &payload : nullptr;
}

json::Value* member(json::Value& object, std::string_view key) {
  json::Object* members = object.object();
  if (members == nullptr) return nullptr;
  for (json::Member& m : *members)
    if (m.key == key) return &m.value;
  return nullptr;
}

// The member `key` of an object, added (keeping byte order of keys) when
// it is missing.
json::Value& member_or_insert(json::Value& object, std::string_view key) {
  if (json::Value* existing = member(object, key)) return *existing;
  json::Object& members = *object.object();
  auto at = std::lower_bound(members.begin(), members.end(), key,
                             [](const json::Member& m, std::string_view k) { return m.key < k; });
  return members.insert(at, json::Member{std::string(key), json::Value{}})->value;
}

std::string range_text(float min, float max) {
  return json::format_f32(min) + " to " + json::format_f32(max);
}

// Whether every number in the value is finite as a 32-bit float.
bool fits_f32(const json::Value& v) {
  if (const auto* d = std::get_if<double>(&v.data))
    return std::isfinite(*d) && std::fabs(*d) <= static_cast<double>(std::numeric_limits<float>::max());
  if (const json::Array* a = v.array())
    return std::all_of(a->begin(), a->end(), [](const json::Value& e) { return fits_f32(e); });
  if (const json::Object* o = v.object())
    return std::all_of(o->begin(), o->end(), [](const json::Member& m) { return fits_f32(m.value); });
  return true;
}

// The value as a double when it is a JSON number.
std::optional<double> as_number(const json::Value& v) {
  if (const auto* u = std::get_if<std::uint64_t>(&v.data)) return static_cast<double>(*u);
  if (const auto* i = std::get_if<std::int64_t>(&v.data)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v.data)) return *d;
  return std::nullopt;
}

std::expected<void, ConfigError> check_value(ConfigField f, const FieldValues& allowed,
                                             const json::Value& v) {
  return std::visit(
      [&](const auto& kind) -> std::expected<void, ConfigError> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, FieldValues::Choices>) {
          const std::string* s = v.string();
          if (s == nullptr) return invalid(f, json::invalid_type(json::describe(v), "string"));
          if (std::find(kind.values.begin(), kind.values.end(), v) != kind.values.end()) return {};
          std::vector<std::string_view> names;
          for (const json::Value& c : kind.values)
            if (const std::string* n = c.string()) names.push_back(*n);
          return invalid(f, json::unknown_variant(*s, names));
        } else if constexpr (std::is_same_v<K, FieldValues::Bool>) {
          if (!std::holds_alternative<bool>(v.data))
            return invalid(f, json::invalid_type(json::describe(v), "a boolean"));
          return {};
        } else if constexpr (std::is_same_v<K, FieldValues::Integer>) {
          const std::string expected = "an integer from " + std::to_string(kind.min) +
                                       (kind.max ? " to " + std::to_string(*kind.max) : std::string());
          if (std::holds_alternative<std::int64_t>(v.data))
            return invalid(f, json::invalid_value(json::describe(v), expected));
          const auto* u = std::get_if<std::uint64_t>(&v.data);
          if (u == nullptr) return invalid(f, json::invalid_type(json::describe(v), expected));
          if (*u < kind.min || (kind.max && *u > *kind.max))
            return invalid(f, json::invalid_value(json::describe(v), expected));
          return {};
        } else if constexpr (std::is_same_v<K, FieldValues::Number>) {
          const std::string expected = "a number from " + range_text(kind.min, kind.max);
          const std::optional<double> d = as_number(v);
          if (!d) return invalid(f, json::invalid_type(json::describe(v), expected));
          const float x = static_cast<float>(*d);
          if (!std::isfinite(x) || x < kind.min || x > kind.max)
            return invalid(f, json::invalid_value(json::describe(v), expected));
          return {};
        } else if constexpr (std::is_same_v<K, FieldValues::Text>) {
          if (!v.is_string()) return invalid(f, json::invalid_type(json::describe(v), "a string"));
          return {};
        } else if constexpr (std::is_same_v<K, FieldValues::Color>) {
          constexpr std::string_view expected = "[r, g, b] with each number from 0 to 1";
          const json::Array* a = v.array();
          if (a == nullptr) return invalid(f, json::invalid_type(json::describe(v), expected));
          if (a->size() != 3) return invalid(f, json::invalid_length(a->size(), expected));
          for (const json::Value& c : *a) {
            const std::optional<double> d = as_number(c);
            if (!d) return invalid(f, json::invalid_type(json::describe(c), expected));
            if (!(*d >= 0.0 && *d <= 1.0))
              return invalid(f, json::invalid_value(json::describe(c), expected));
          }
          return {};
        } else {
          if (!fits_f32(v)) return invalid(f, "a number does not fit a 32-bit float");
          return {};
        }
      },
      allowed.kind);
}

std::vector<std::string_view> split_dotted(std::string_view dotted) {
  std::vector<std::string_view> keys;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = dotted.find('.', start);
    keys.push_back(
        dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return keys;
}

}  // namespace

std::optional<ConfigField> find_field(const NodeKind& kind, std::span<const std::string_view> keys) {
  for (ConfigField f : settings::kind_settings(kind)) {
    const auto p = path(f);
    if (std::equal(p.begin(), p.end(), keys.begin(), keys.end())) return f;
  }
  return std::nullopt;
}

std::optional<ConfigField> find_field(const NodeKind& kind, std::string_view dotted_path) {
  const std::vector<std::string_view> keys = split_dotted(dotted_path);
  return find_field(kind, std::span<const std::string_view>(keys));
}

std::expected<json::Value, ConfigError> get(const NodeKind& kind, ConfigField field) {
  if (!has_field(kind, field)) return not_a_field(kind, field);
  json::Value tree = json::to_json_tree(kind);
  json::Value* at = params_object(tree);
  for (std::string_view key : path(field)) {
    if (at == nullptr) break;
    at = member(*at, key);
  }
  if (at == nullptr) return json::Value{};
  return std::move(*at);
}

std::expected<void, ConfigError> set(NodeKind& kind, ConfigField field, const json::Value& value) {
  if (!has_field(kind, field)) return not_a_field(kind, field);
  if (auto ok = check_value(field, values(field), value); !ok) return std::unexpected(std::move(ok.error()));

  json::Value tree = json::to_json_tree(kind);
  json::Value* at = params_object(tree);
  if (at == nullptr) return not_a_field(kind, field);
  const auto keys = path(field);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    json::Value& next = member_or_insert(*at, keys[i]);
    // A left-out record (a Text node's settings) starts from its defaults.
    if (!next.is_object()) next = json::Value{json::Object{}};
    at = &next;
  }
  member_or_insert(*at, keys.back()) = value;

  auto updated = json::from_tree<NodeKind>(tree);
  if (!updated) {
    std::string message = updated.error().message;
    if (updated.error().path != ".") message += " at " + updated.error().path;
    return invalid(field, std::move(message));
  }
  if (field == ConfigField::RemapCurve) {
    const auto* remap = updated->get_if<kinds::Remap>();
    if (remap != nullptr && !remap->curve.is_valid())
      return invalid(field,
                     "a curve needs at least one keyframe, phases and values from 0 to 1 and phases in "
                     "ascending order");
  }
  kind = std::move(*updated);
  return {};
}

std::expected<void, ConfigError> set_path(NodeKind& kind, std::string_view dotted_path,
                                          const json::Value& value) {
  const std::optional<ConfigField> field = find_field(kind, dotted_path);
  if (!field)
    return fail(Code::NotAField, std::string(kind.name()) + " has no configuration field at '" +
                                     std::string(dotted_path) + "'");
  return set(kind, *field, value);
}

}  // namespace config

}  // namespace quorvexia::engine::graph
