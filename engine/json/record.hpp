// Declaring records and enumerations once and reading and writing them
// through one generic reader and writer. Include this only from the .cpp
// files that implement a record's JSON form.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/json/fwd.hpp"
#include "engine/json/reader.hpp"

namespace quorvexia::engine::json {

// ---- records --------------------------------------------------------------

namespace detail {
template <class M>
using ReadFn = Status (*)(Reader&, const Value&, M&);
template <class M>
using WriteFn = void (*)(Writer&, const M&);
template <class M>
using SkipFn = bool (*)(const M&);

// Logs that a non-finite number was replaced before it reached a file.
void warn_non_finite(std::string_view key);

template <class M>
constexpr bool is_float_v = std::is_same_v<M, float> || std::is_same_v<M, double>;

// Whether a member type has its own form; a field of a type without one
// must name a custom reader and writer.
template <class M>
concept HasReadJson = requires(Reader& r, const Value& v, M& m) {
  read_json(r, v, m);
};
template <class M>
concept HasWriteJson = requires(Writer& w, const M& m) {
  write_json(w, m);
};
}  // namespace detail

// How many older key names one field may carry.
inline constexpr std::size_t kMaxOlderNames = 2;

// One declared field of record T: its key, its member, and how it is read
// and written. Missing keys take the default of a value-initialised T unless
// the field is required or names its own default.
template <class T, class M>
struct Field {
  std::string_view key;
  M T::*member;
  // Read as `key`, never written; empty slots hold none.
  std::array<std::string_view, kMaxOlderNames> older_keys{};
  bool is_required = false;
  std::optional<M> default_value{};
  detail::SkipFn<M> skip = nullptr;
  detail::ReadFn<M> reader = nullptr;
  detail::WriteFn<M> writer = nullptr;

  // A missing key fails with "missing field `key`".
  Field required() const {
    Field f = *this;
    f.is_required = true;
    return f;
  }
  Field or_default(M v) const {
    Field f = *this;
    f.default_value = std::move(v);
    return f;
  }
  // Older documents stored this field under `name`: it is read as the
  // field's own key and never written; both keys in one object fail as a
  // repeated field. A field may have up to kMaxOlderNames of them.
  Field older_name(std::string_view name) const {
    Field f = *this;
    for (std::string_view& slot : f.older_keys) {
      if (slot.empty()) {
        slot = name;
        return f;
      }
    }
    throw std::logic_error("too many older names for one field");
  }
  // Leaves the key out when writing if `pred(member)` holds.
  Field skip_if(detail::SkipFn<M> pred) const {
    Field f = *this;
    f.skip = pred;
    return f;
  }
  // A custom form for this field alone.
  Field read_with(detail::ReadFn<M> fn) const {
    Field f = *this;
    f.reader = fn;
    return f;
  }
  Field write_with(detail::WriteFn<M> fn) const {
    Field f = *this;
    f.writer = fn;
    return f;
  }

  Status read(Reader& r, const Value& v, T& out) const {
    if (reader) return reader(r, v, out.*member);
    if constexpr (detail::HasReadJson<M>)
      return read_json(r, v, out.*member);
    else
      return r.fail(v, "field `" + std::string(key) + "` has no reader");
  }

  void write(Writer& w, const T& in) const {
    const M& m = in.*member;
    if constexpr (detail::is_float_v<M>) {
      if (w.persistent() && !std::isfinite(m)) {
        detail::warn_non_finite(key);
        const M fallback = default_value ? *default_value : T{}.*member;
        write_json(w, std::isfinite(fallback) ? fallback : M{0});
        return;
      }
    }
    if (writer) {
      writer(w, m);
    } else if constexpr (detail::HasWriteJson<M>) {
      write_json(w, m);
    } else {
      w.null();
    }
  }

  void apply_default(T& out) const {
    if (default_value) out.*member = *default_value;
  }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
  return Field<T, M>{key, member};
}

// Skip predicate for optional fields that are left out when absent.
template <class M>
bool is_none(const std::optional<M>& v) {
  return !v.has_value();
}

template <class T, class... Fields>
struct Record {
  std::string_view name;  // for "struct Name" in messages
  std::tuple<Fields...> fields;
  std::array<std::string_view, sizeof...(Fields)> keys;
  // kMaxOlderNames slots per field, in field order; empty where unused.
  std::array<std::string_view, kMaxOlderNames * sizeof...(Fields)> older_keys;
  bool allow_array = true;

  static constexpr std::size_t size = sizeof...(Fields);

  // Refuses the array form (records that only read from objects).
  Record objects_only() const {
    Record r = *this;
    r.allow_array = false;
    return r;
  }
};

template <class T, class... Fields>
Record<T, Fields...> record(std::string_view name, Fields... f) {
  std::array<std::string_view, kMaxOlderNames * sizeof...(Fields)> older{};
  std::size_t slot = 0;
  ((std::copy(f.older_keys.begin(), f.older_keys.end(), older.begin() + slot), slot += kMaxOlderNames), ...);
  return Record<T, Fields...>{name, std::tuple<Fields...>{f...}, {f.key...}, older};
}

namespace detail {
// Out-of-line parts of reading a record, shared by every record type.
// How a record is named in messages: "struct Name" or "struct variant Kind::Name".
struct RecordName {
  std::string_view name;
  bool variant;
};
Status expect_record(Reader& r, const Value& v, RecordName name, bool allow_array);
std::unexpected<Error> missing_in_sequence(Reader& r, const Value& v, std::size_t index, RecordName name,
                                           std::size_t count);
Status check_sequence_end(Reader& r, const Value& v, std::size_t consumed);
// Index of `key` in `keys`, else of the field whose older names (stored
// kMaxOlderNames per field) hold it; -1 when neither has it.
int find_key(std::span<const std::string_view> keys, std::span<const std::string_view> older_keys,
             std::string_view key);

template <class T, class... F, std::size_t... I>
Status read_field_at(Reader& r, const Value& v, T& out, const std::tuple<F...>& fields, int index,
                     std::index_sequence<I...>) {
  Status s;
  ((static_cast<int>(I) == index ? (s = std::get<I>(fields).read(r, v, out), true) : false) || ...);
  return s;
}
}  // namespace detail

// Reads a record from an object (any key order; unknown keys reported and
// skipped; a repeated key fails) or, where allowed, from an array of its
// field values in declaration order. `out` is reset to T{} first.
template <class T, class... F>
Status read_record(Reader& r, const Value& v, T& out, const Record<T, F...>& rec,
                   std::string_view variant_name = {}) {
  const detail::RecordName name{variant_name.empty() ? rec.name : variant_name, !variant_name.empty()};
  QV_JSON_TRY(detail::expect_record(r, v, name, rec.allow_array));
  out = T{};
  constexpr std::size_t N = sizeof...(F);
  auto seq = std::index_sequence_for<F...>{};
  if (const Object* obj = v.object()) {
    std::array<bool, N> seen{};
    for (const Member& m : *obj) {
      const int i = detail::find_key(rec.keys, rec.older_keys, m.key);
      if (i < 0) {
        r.report_unknown(m.key);
        continue;
      }
      // Named by the field's own key, also when an older name repeated it.
      if (seen[i]) return r.fail(v, duplicate_field(rec.keys[static_cast<std::size_t>(i)]));
      seen[i] = true;
      PathScope scope(r, std::string_view(m.key));
      QV_JSON_TRY(detail::read_field_at(r, m.value, out, rec.fields, i, seq));
    }
    Status missing;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             if (!seen[i] && missing) {
               if (f.is_required)
                 missing = r.fail(v, missing_field(f.key));
               else
                 f.apply_default(out);
             }
             ++i;
           }()),
           ...);
        },
        rec.fields);
    return missing;
  }
  const Array& arr = *v.array();
  Status status;
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        (([&] {
           if (!status) return;
           if (i < arr.size()) {
             PathScope scope(r, i);
             status = f.read(r, arr[i], out);
           } else if (f.is_required) {
             status = detail::missing_in_sequence(r, v, i, name, N);
           } else {
             f.apply_default(out);
           }
           ++i;
         }()),
         ...);
      },
      rec.fields);
  QV_JSON_TRY(status);
  return detail::check_sequence_end(r, v, N);
}

template <class T, class... F>
void write_record(Writer& w, const T& in, const Record<T, F...>& rec) {
  w.begin_object();
  std::apply(
      [&](const auto&... f) {
        (([&] {
           if (f.skip && f.skip(in.*(f.member))) return;
           w.key(f.key);
           f.write(w, in);
         }()),
         ...);
      },
      rec.fields);
  w.end_object();
}

// ---- enumerations ---------------------------------------------------------

// The names of an enumeration: `names[i]` is the written name of the value
// with index i; `aliases` are further names accepted on reading; `expected`
// is the list the unknown-variant message shows (all accepted names in the
// order to list them; defaults to `names`).
struct EnumSpec {
  std::span<const std::string_view> names;
  std::span<const Alias> aliases = {};
  std::span<const std::string_view> expected = {};

  std::span<const std::string_view> listed() const { return expected.empty() ? names : expected; }
  std::optional<std::uint32_t> lookup(std::string_view name) const;
};

// An externally tagged value split into its variant index and payload
// (nullptr for the bare-string form).
struct Tagged {
  std::uint32_t index = 0;
  std::string_view name;
  const Value* payload = nullptr;
};

// Shape and name of an externally tagged value: a string, or an object with
// exactly one member. The name is looked up before the payload is looked at.
Status read_tag(Reader& r, const Value& v, const EnumSpec& spec, Tagged& out);
// The tag of an internally tagged value: an object whose member `tag_key`,
// wherever it stands, names the variant ("internally tagged enum {enum_name}"
// in the type message). The caller reads the other members after it.
Status read_internal_tag(Reader& r, const Value& v, std::string_view tag_key, const EnumSpec& spec,
                         std::string_view enum_name, std::uint32_t& index);
// A unit variant's payload: absent or null (buffered content also allows {}).
Status read_unit_payload(Reader& r, const Value& v, const Tagged& t);
// A newtype variant's payload must be present.
Status expect_newtype_payload(Reader& r, const Value& v, const Tagged& t);
// A struct variant's payload must be present and an object (buffered content:
// an object or an array).
Status expect_struct_payload(Reader& r, const Value& v, const Tagged& t);

// A value-less enumeration: a string, or {"Name": null}.
Status read_unit_enum(Reader& r, const Value& v, const EnumSpec& spec, std::uint32_t& index);

template <class E>
requires std::is_enum_v<E> Status read_enum(Reader& r, const Value& v, const EnumSpec& spec, E& out) {
  std::uint32_t index = 0;
  QV_JSON_TRY(read_unit_enum(r, v, spec, index));
  out = static_cast<E>(index);
  return {};
}

template <class E>
requires std::is_enum_v<E>
void write_enum(Writer& w, const EnumSpec& spec, E e) { w.string(spec.names[static_cast<std::size_t>(e)]); }

// Reads a struct variant's record from a payload checked by
// expect_struct_payload; `variant_name` is e.g. "NodeKind::Oscillator".
template <class T, class... F>
Status read_struct_variant(Reader& r, const Value& v, const Tagged& t, T& out, const Record<T, F...>& rec,
                           std::string_view variant_name) {
  QV_JSON_TRY(expect_struct_payload(r, v, t));
  PathScope scope(r, t.name);
  Record<T, F...> variant_rec = rec;
  variant_rec.allow_array = r.buffered();
  return read_record(r, *t.payload, out, variant_rec, variant_name);
}

// ---- entry points ---------------------------------------------------------

// Reads T from a document tree (see to_tree).
template <class T>
std::expected<T, Error> from_tree(const Value& tree, UnknownKeyFn on_unknown = {}) {
  Reader r(Source::Tree, std::move(on_unknown));
  T out{};
  QV_JSON_TRY(read_json(r, tree, out));
  return out;
}

// Reads T from buffered content (document order, repeated keys kept).
template <class T>
std::expected<T, Error> from_buffered(const Value& content, UnknownKeyFn on_unknown = {}) {
  Reader r(Source::Buffered, std::move(on_unknown));
  T out{};
  QV_JSON_TRY(read_json(r, content, out));
  return out;
}

// Reads T straight from text: document order, a repeated key fails; the
// error's offset locates the failing value (Error::with_position).
template <class T>
std::expected<T, Error> from_text(std::string_view text, UnknownKeyFn on_unknown = {}) {
  auto parsed = parse(text);
  if (!parsed) return std::unexpected(Error{parsed.error().message, ".", Value::npos});
  Reader r(Source::Text, std::move(on_unknown));
  T out{};
  QV_JSON_TRY(read_json(r, *parsed, out));
  return out;
}

// Parses text into a document tree and reads T from it.
template <class T>
std::expected<T, Error> from_text_tree(std::string_view text, UnknownKeyFn on_unknown = {}) {
  auto parsed = parse(text);
  if (!parsed) return std::unexpected(Error{parsed.error().message, ".", Value::npos});
  return from_tree<T>(to_tree(std::move(*parsed)), std::move(on_unknown));
}

template <class T>
std::string to_json_text(const T& v, Style style = Style::Compact) {
  TextWriter w(style);
  write_json(w, v);
  return w.take();
}

// Text for a file on disk: pretty, and a non-finite number never makes the
// file unreadable.
template <class T>
std::string to_file_text(const T& v) {
  TextWriter w(Style::Pretty);
  w.set_persistent(true);
  write_json(w, v);
  return w.take();
}

template <class T>
Value to_json_tree(const T& v) {
  TreeWriter w;
  write_json(w, v);
  return w.take();
}

}  // namespace quorvexia::engine::json
