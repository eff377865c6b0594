#include "engine/json/reader.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/json/record.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::json {

// ---- Reader -------------------------------------------------------------------

std::string Reader::parent_path() const {
  std::string out;
  for (std::size_t i = 0; i < depth_; ++i) {
    const Segment& s = segments_[i];
    if (s.is_index) {
      out += '[';
      out += std::to_string(s.index);
      out += ']';
    } else {
      if (!out.empty()) out += '.';
      out += s.key;
    }
  }
  return out;
}

void Reader::grow() { segments_.resize(std::max<std::size_t>(16, segments_.size() * 2)); }

std::string Reader::path() const {
  std::string out = parent_path();
  return out.empty() ? "." : out;
}

std::unexpected<Error> Reader::fail(Node at, std::string message) const {
  return std::unexpected(Error{std::move(message), path(), at.offset()});
}

void Reader::report_unknown(std::string_view key) const {
  if (on_unknown_) on_unknown_(parent_path(), key);
}

std::string Reader::describe(Node v) const {
  if (request_value_texts_) {
    if (v.is_null()) return "null";
    if (v.kind() == Kind::Double) return "floating point `" + format_f64(*v.floating()) + "`";
  }
  return json::describe(v);
}

// ---- primitives -----------------------------------------------------------------

namespace detail {

Status refuse_boolean(Reader& r, Node v) { return r.fail(v, invalid_type(r.describe(v), "a boolean")); }

// An integer that does not fit, a negative one for an unsigned type, or one
// beyond 64 bits is an invalid value; anything else an invalid type.
Status refuse_integer(Reader& r, Node v, std::string_view name) {
  std::uint64_t u = 0;
  std::int64_t i = 0;
  if (v.read_unsigned(u) || v.read_negative(i) || (v.big_integer() && !r.request_value_texts()))
    return r.fail(v, invalid_value(r.describe(v), name));
  return r.fail(v, invalid_type(r.describe(v), name));
}

// Not a number, or (an f32) a number beyond its range.
Status refuse_float(Reader& r, Node v, std::string_view name) {
  double d = 0.0;
  if (!v.read_number(d)) return r.fail(v, invalid_type(r.describe(v), name));
  return r.fail(v, invalid_value(describe_number(v), "a finite f32"));
}

Status refuse_string(Reader& r, Node v) { return r.fail(v, invalid_type(r.describe(v), "a string")); }

}  // namespace detail

Status read_json(Reader&, Node v, Value& out) {
  out = v.to_value();
  return {};
}

void write_json(Writer& w, bool b) { w.boolean(b); }
void write_json(Writer& w, std::uint8_t u) { w.unsigned_integer(u); }
void write_json(Writer& w, std::uint16_t u) { w.unsigned_integer(u); }
void write_json(Writer& w, std::uint32_t u) { w.unsigned_integer(u); }
void write_json(Writer& w, std::uint64_t u) { w.unsigned_integer(u); }
void write_json(Writer& w, std::int8_t i) { w.integer(i); }
void write_json(Writer& w, std::int16_t i) { w.integer(i); }
void write_json(Writer& w, std::int32_t i) { w.integer(i); }
void write_json(Writer& w, std::int64_t i) { w.integer(i); }
void write_json(Writer& w, float f) { w.f32(f); }
void write_json(Writer& w, double d) { w.f64(d); }
void write_json(Writer& w, std::string_view s) { w.string(s); }
void write_json(Writer& w, const Value& v) { w.value(v); }

// ---- sequences --------------------------------------------------------------------

Status expect_sequence(Reader& r, Node v) {
  if (!v.is_array()) return r.fail(v, invalid_type(r.describe(v), "a sequence"));
  return {};
}

Status refuse_repeated_key(Reader& r, Node map, std::string_view key, bool seen) {
  if (seen && r.source() != Source::Tree) return r.fail(map, duplicate_field(key));
  return {};
}

Status expect_map(Reader& r, Node v) {
  if (!v.is_object()) return r.fail(v, invalid_type(r.describe(v), "a map"));
  return {};
}

Status expect_fixed_array(Reader& r, Node v, std::size_t n) {
  if (!v.is_array()) return r.fail(v, invalid_type(r.describe(v), "an array of length " + std::to_string(n)));
  if (v.size() < n) return r.fail(v, invalid_length(v.size(), "an array of length " + std::to_string(n)));
  return detail::check_sequence_end(r, v, n);
}

namespace detail {

namespace {
// "struct Name" or "struct variant Owner::Name".
std::string record_text(RecordName name) {
  std::string out = name.variant ? "struct variant " : "struct ";
  if (!name.owner.empty()) {
    out += name.owner;
    out += "::";
  }
  out += name.name;
  return out;
}
}  // namespace

Status expect_record(Reader& r, Node v, RecordName name, bool allow_array) {
  if (v.is_object() || (allow_array && v.is_array())) return {};
  return r.fail(v, invalid_type(r.describe(v), record_text(name)));
}

std::unexpected<Error> missing_in_sequence(Reader& r, Node v, std::size_t index, RecordName name,
                                           std::size_t count) {
  std::string expected = record_text(name);
  expected += " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
  return r.fail(v, invalid_length(index, expected));
}

Status expect_tuple(Reader& r, Node payload, VariantName name, std::size_t count) {
  if (!payload.is_array()) return r.fail(payload, invalid_type(r.describe(payload), "tuple variant"));
  if (payload.size() < count) {
    return r.fail(payload, invalid_length(payload.size(), "tuple variant " + name.text() + " with " +
                                                              std::to_string(count) +
                                                              (count == 1 ? " element" : " elements")));
  }
  return {};
}

Status check_tuple_end(Reader& r, Node payload, std::size_t count) {
  return check_sequence_end(r, payload, count);
}

void report_untagged_keys(Reader& r, Node v, std::string_view tag_key) {
  for (const NodeMember& m : v.members())
    if (m.key != tag_key) r.report_unknown(m.key);
}

std::string range_expectation(double lo, double hi, bool integral) {
  const auto text = [&](double d) {
    if (!integral) return format_f64(d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return std::string(buf);
  };
  return "a value from " + text(lo) + " to " + text(hi);
}

std::string length_expectation(Node v, std::size_t min, std::size_t max) {
  std::string what = "a sequence of ";
  std::string unit = " elements";
  if (v.is_string()) {
    what = "a string of ";
    unit = " bytes";
  } else if (v.is_object()) {
    what = "a map of ";
    unit = " entries";
  }
  if (max == std::numeric_limits<std::size_t>::max()) return what + "at least " + std::to_string(min) + unit;
  if (min == 0) return what + "at most " + std::to_string(max) + unit;
  if (min == max) return what + "exactly " + std::to_string(min) + unit;
  return what + std::to_string(min) + " to " + std::to_string(max) + unit;
}

std::unexpected<Error> refuse_value(Reader& r, Node v, std::string_view expected) {
  return r.fail(v, invalid_value(describe_number(v), expected));
}

Status run_migration(Reader& r, Node v, const Migration& m, std::optional<Value>& out) {
  if (m.versioned && v.is_object()) {
    const std::uint64_t from = version_of(v, m.version_key);
    if (from < m.current) {
      out = v.to_value();
      QV_JSON_TRY(m.versioned(r, *out, from));
      if (Object* obj = out->object()) {
        bool set = false;
        for (Member& member : *obj) {
          if (member.key == m.version_key) {
            member.value = Value(m.current);
            set = true;
          }
        }
        if (!set) obj->push_back(Member{std::string(m.version_key), Value(m.current)});
      }
    }
  }
  if (m.fn) {
    if (!out) out = v.to_value();
    QV_JSON_TRY(m.fn(r, *out));
  }
  return {};
}

Status check_sequence_end(Reader& r, Node v, std::size_t consumed) {
  const std::size_t size = v.size();
  if (size <= consumed) return {};
  if (r.trailing_characters_message()) return r.fail(v, "trailing characters");
  if ((r.source() == Source::Tree && !r.sequence_length_message()) || r.fewer_elements_message())
    return r.fail(v, invalid_length(size, "fewer elements in array"));
  const std::string expected =
      consumed == 1 ? "1 element in sequence" : std::to_string(consumed) + " elements in sequence";
  return r.fail(v, invalid_length(size, expected));
}

int find_key(std::span<const std::string_view> keys, std::string_view key) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (same_key(keys[i], key)) return static_cast<int>(i);
  return -1;
}

}  // namespace detail

// ---- enumerations ---------------------------------------------------------------

std::vector<std::string_view> grouped_names(std::span<const std::string_view> names,
                                            std::span<const Alias> aliases) {
  std::vector<std::string_view> out;
  out.reserve(names.size() + aliases.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t group = out.size();
    out.push_back(names[i]);
    for (const Alias& a : aliases)
      if (a.index == i) out.push_back(a.name);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(group), out.end());
  }
  return out;
}

std::uint64_t version_of(Node object, std::string_view key) {
  return object.find(key).unsigned_integer().value_or(0);
}

std::optional<std::string_view> EnumSpec::name_of(std::size_t index) const {
  if (index >= names.size()) return std::nullopt;
  return names[index];
}

void write_enum_index(Writer& w, const EnumSpec& spec, std::size_t index) {
  if (auto name = spec.name_of(index)) {
    w.string(*name);
    return;
  }
  // A value outside the table is a fault of the program; the text written
  // names it and reads back as an unknown variant.
  static auto& logger = log::get("quorvexia_engine::json");
  logger.error("enumeration value {} has no name (the table holds {}); written as an invalid name", index,
               spec.names.size());
  w.string("<invalid enumeration value " + std::to_string(index) + ">");
}

std::optional<std::uint32_t> EnumSpec::lookup(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (detail::same_key(names[i], name)) return static_cast<std::uint32_t>(i);
  for (const Alias& a : aliases)
    if (detail::same_key(a.name, name)) return a.index;
  return std::nullopt;
}

Status read_tag(Reader& r, Node v, const EnumSpec& spec, Tagged& out) {
  std::string_view name;
  Node payload;
  if (v.is_object()) {
    const Node::Members members = v.members();
    if (members.size() != 1) return r.fail(v, invalid_value("map", "map with a single key"));
    const NodeMember only = members.front();
    name = only.key;
    payload = only.value;
  } else if (v.is_string()) {
    name = v.string();
  } else {
    return r.fail(v, invalid_type(r.describe(v), "string or map"));
  }
  const auto index = spec.lookup(name);
  if (!index) return r.fail(v, unknown_variant(name, spec.listed()));
  out.index = *index;
  out.name = name;
  out.payload = payload;
  return {};
}

Status read_internal_tag(Reader& r, Node v, std::string_view tag_key, const EnumSpec& spec,
                         std::string_view enum_name, std::uint32_t& index) {
  if (!v.is_object())
    return r.fail(v, invalid_type(r.describe(v), "internally tagged enum " + std::string(enum_name)));
  // The tag is found first, wherever it stands; the body is read after.
  Node tag;
  for (const NodeMember& m : v.members()) {
    if (m.key != tag_key) continue;
    if (tag) return r.fail(v, duplicate_field(tag_key));
    tag = m.value;
  }
  if (!tag) return r.fail(v, missing_field(tag_key));
  PathScope scope(r, tag_key);
  if (!tag.is_string()) return r.fail(tag, invalid_type(r.describe(tag), "variant identifier"));
  const std::string_view name = tag.string();
  const auto found = spec.lookup(name);
  if (!found) return r.fail(tag, unknown_variant(name, spec.listed()));
  index = *found;
  return {};
}

Status read_unit_payload(Reader& r, Node, const Tagged& t) {
  if (!t.payload || t.payload.is_null()) return {};
  if (r.empty_map_as_unit() && t.payload.is_object() && t.payload.size() == 0) return {};
  return r.fail(t.payload, invalid_type(r.describe(t.payload), "unit"));
}

Status expect_tuple_payload(Reader& r, Node v, const Tagged& t) {
  if (!t.payload) return r.fail(v, invalid_type("unit variant", "tuple variant"));
  return {};
}

Status expect_newtype_payload(Reader& r, Node v, const Tagged& t) {
  if (!t.payload) return r.fail(v, invalid_type("unit variant", "newtype variant"));
  return {};
}

Status expect_struct_payload(Reader& r, Node v, const Tagged& t) {
  if (!t.payload) return r.fail(v, invalid_type("unit variant", "struct variant"));
  if (t.payload.is_object() || (r.buffered() && t.payload.is_array())) return {};
  return r.fail(t.payload, invalid_type(r.describe(t.payload), "struct variant"));
}

Status read_unit_enum(Reader& r, Node v, const EnumSpec& spec, std::uint32_t& index) {
  // The common form, a known name, without the tag's general reading.
  if (v.is_string()) {
    if (const auto found = spec.lookup(v.string())) {
      index = *found;
      return {};
    }
  }
  if (spec.index_when_buffered && r.source() == Source::Buffered) {
    const auto u = v.unsigned_integer();
    if (u || v.negative_integer()) {
      if (!u || *u >= spec.names.size())
        return r.fail(v, invalid_value(r.describe(v), "variant index 0 <= i < " + std::to_string(spec.names.size())));
      index = static_cast<std::uint32_t>(*u);
      return {};
    }
  }
  Tagged t;
  QV_JSON_TRY(read_tag(r, v, spec, t));
  QV_JSON_TRY(read_unit_payload(r, v, t));
  index = t.index;
  return {};
}

}  // namespace quorvexia::engine::json
