// Declaring records and enumerations once and reading and writing them
// through one generic reader and writer. Include this only from the .cpp
// files that implement a record's JSON form.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/json/field.hpp"
#include "engine/json/fwd.hpp"
#include "engine/json/reader.hpp"
#include "engine/json/tagged.hpp"

namespace quorvexia::engine::json {

// ---- migrations -------------------------------------------------------------

// A whole-record rewrite that runs before a record is read, on an owning copy
// of the value found (so older documents can be brought to the current form
// with the tree's tools: find, members, assignment). `fn` sees every value;
// `versioned` only objects whose `version_key` (absent, or not a non-negative
// integer: version 0) is below `current`, and the key is then set to
// `current`. A failure of either fails the read.
struct Migration {
  Status (*fn)(Reader&, Value&) = nullptr;
  std::string_view version_key;
  std::uint64_t current = 0;
  Status (*versioned)(Reader&, Value&, std::uint64_t from) = nullptr;

  bool active() const { return fn != nullptr || versioned != nullptr; }
};

// The version a versioned migration sees: the integer under `key`, or 0.
std::uint64_t version_of(Node object, std::string_view key);

// ---- records --------------------------------------------------------------

template <class T, class... Fields>
struct Record {
  std::string_view name;  // for "struct Name" in messages
  std::tuple<Fields...> fields;
  std::array<std::string_view, sizeof...(Fields)> keys;
  bool allow_array = true;
  bool has_older_keys = false;
  bool refuses_unknown = false;
  Migration migration{};

  static constexpr std::size_t size = sizeof...(Fields);

  // Refuses the array form (records that only read from objects).
  Record objects_only() const {
    Record r = *this;
    r.allow_array = false;
    return r;
  }
  // Refuses a key the record does not declare, where it is met, with
  // "unknown field `x`, expected `a` or `b`" (the declared keys in
  // declaration order) at the object's path, instead of reporting it to the
  // reader's unknown-key callback and skipping it. Keys are read in the order
  // held, so an unknown key comes before a missing one.
  Record refuse_unknown() const {
    Record r = *this;
    r.refuses_unknown = true;
    return r;
  }
  // Runs `fn` on every value before the record is read from it.
  Record migrate(Status (*fn)(Reader&, Value&)) const {
    Record r = *this;
    r.migration.fn = fn;
    return r;
  }
  // Runs `fn` on objects whose `key` holds a version below `current` (see
  // Migration); the key need not be a field of the record.
  Record migrate(std::string_view key, std::uint64_t current,
                 Status (*fn)(Reader&, Value&, std::uint64_t from)) const {
    Record r = *this;
    r.migration.version_key = key;
    r.migration.current = current;
    r.migration.versioned = fn;
    return r;
  }
};

template <class T, class... Fields>
Record<T, Fields...> record(std::string_view name, Fields... f) {
  Record<T, Fields...> rec{name, std::tuple<Fields...>{f...}, {f.key...}};
  rec.has_older_keys = (!f.older_keys[0].empty() || ...);
  return rec;
}

// A record's declared keys, in declaration order (what its unknown-key
// message lists).
template <class T, class... F>
std::span<const std::string_view> struct_fields(const Record<T, F...>& rec) {
  return rec.keys;
}

namespace detail {
// Out-of-line parts of reading a record, shared by every record type.
// How a record is named in messages: "struct Name" or "struct variant
// Owner::Name" (`owner` empty: `name` is the whole variant name).
struct RecordName {
  std::string_view name;
  bool variant = false;
  std::string_view owner;
};
Status expect_record(Reader& r, Node v, RecordName name, bool allow_array);
std::unexpected<Error> missing_in_sequence(Reader& r, Node v, std::size_t index, RecordName name,
                                           std::size_t count);
Status check_sequence_end(Reader& r, Node v, std::size_t consumed);
int find_key(std::span<const std::string_view> keys, std::string_view key);
// Runs a record's migration; `out` holds the rewritten value when one ran.
Status run_migration(Reader& r, Node v, const Migration& m, std::optional<Value>& out);

// Reads field `index` (< the field count), returning its status as is.
template <std::size_t I = 0, class T, class... F>
Status read_field_at(Reader& r, Node v, T& out, const std::tuple<F...>& fields, std::size_t index) {
  if constexpr (sizeof...(F) == 0) {
    return {};
  } else {
    if constexpr (I + 1 < sizeof...(F)) {
      if (index != I) return read_field_at<I + 1>(r, v, out, fields, index);
    }
    const auto& field = std::get<I>(fields);
    if (field.try_read(v, out)) return {};
    return field.read(r, v, out);
  }
}

template <class... F>
int find_older_key(const std::tuple<F...>& fields, std::string_view key) {
  int found = -1;
  int i = 0;
  std::apply([&](const auto&... f) { ((found < 0 && f.accepts(key) ? (found = i) : 0, ++i), ...); }, fields);
  return found;
}

template <class T, class... F>
Status read_record_impl(Reader& r, Node v, T& out, const Record<T, F...>& rec, RecordName name,
                        bool allow_array, std::string_view skip_key, bool migrated) {
  if (rec.migration.active() && !migrated) {
    std::optional<Value> rewritten;
    QV_JSON_TRY(run_migration(r, v, rec.migration, rewritten));
    if (rewritten) return read_record_impl(r, *rewritten, out, rec, name, allow_array, skip_key, true);
  }
  if (!v.is_object() && !(allow_array && v.is_array())) return expect_record(r, v, name, allow_array);
  out = T{};
  constexpr std::size_t N = sizeof...(F);
  if (v.is_object()) {
    std::array<bool, N> seen{};
    // Keys mostly come in declaration order: the field after the last one
    // found is tried before the whole list.
    std::size_t next = 0;
    for (const NodeMember& m : v.members()) {
      int i =
          next < N && same_key(rec.keys[next], m.key) ? static_cast<int>(next) : find_key(rec.keys, m.key);
      if (i < 0 && rec.has_older_keys) i = find_older_key(rec.fields, m.key);
      if (i < 0) {
        if (m.key == skip_key || m.key == rec.migration.version_key) continue;
        if (rec.refuses_unknown) return r.fail(v, unknown_field(m.key, rec.keys));
        r.report_unknown(m.key);
        continue;
      }
      if (seen[i]) return r.fail(v, duplicate_field(rec.keys[i]));
      seen[i] = true;
      next = static_cast<std::size_t>(i) + 1;
      PathScope scope(r, m.key);
      QV_JSON_TRY(read_field_at(r, m.value, out, rec.fields, static_cast<std::size_t>(i)));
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
  const Node::Items items = v.items();
  Node::Items::iterator item = items.begin();
  Status status;
  std::size_t i = 0;
  std::apply(
      [&](const auto&... f) {
        (([&] {
           if (!status) return;
           if (i < items.size()) {
             PathScope scope(r, i);
             status = f.read(r, *item, out);
             ++item;
           } else if (f.is_required) {
             status = missing_in_sequence(r, v, i, name, N);
           } else {
             f.apply_default(out);
           }
           ++i;
         }()),
         ...);
      },
      rec.fields);
  QV_JSON_TRY(status);
  return check_sequence_end(r, v, N);
}
}  // namespace detail

// Reads a record from an object (any key order; unknown keys reported and
// skipped; a repeated key fails) or, where allowed, from an array of its
// field values in declaration order. `out` is reset to T{} first.
template <class T, class... F>
Status read_record(Reader& r, Node v, T& out, const Record<T, F...>& rec,
                   std::string_view variant_name = {}) {
  const detail::RecordName name{variant_name.empty() ? rec.name : variant_name, !variant_name.empty(), {}};
  return detail::read_record_impl(r, v, out, rec, name, rec.allow_array, {}, false);
}

template <class T, class... F>
void write_record_fields(Writer& w, const T& in, const Record<T, F...>& rec) {
  std::apply(
      [&](const auto&... f) {
        (([&] {
           if (f.skipped(in)) return;
           w.key(f.key);
           f.write(w, in);
         }()),
         ...);
      },
      rec.fields);
}

template <class T, class... F>
void write_record(Writer& w, const T& in, const Record<T, F...>& rec) {
  w.begin_object();
  write_record_fields(w, in, rec);
  w.end_object();
}

// Reads a struct variant's record from a payload checked by
// expect_struct_payload; `variant_name` is e.g. "NodeKind::Oscillator".
template <class T, class... F>
Status read_struct_variant(Reader& r, Node v, const Tagged& t, T& out, const Record<T, F...>& rec,
                           std::string_view variant_name) {
  QV_JSON_TRY(expect_struct_payload(r, v, t));
  PathScope scope(r, t.name);
  return detail::read_record_impl(r, t.payload, out, rec, {variant_name, true, {}}, r.buffered(), {}, false);
}

// ---- tagged unions over records ----------------------------------------------

template <class A, class Rec>
Status StructPayload<A, Rec>::read(Reader& r, Node v, const Tagged& t, A& a, detail::VariantName name) const {
  QV_JSON_TRY(expect_struct_payload(r, v, t));
  PathScope scope(r, t.name);
  return detail::read_record_impl(r, t.payload, a, *rec, {name.name, true, name.owner}, r.buffered(), {},
                                  false);
}

template <class A, class Rec>
void StructPayload<A, Rec>::write(Writer& w, const A& a) const {
  write_record(w, a, *rec);
}

namespace detail {
template <class Rec, class A>
Status read_record_fields(Reader& r, Node v, A& out, const Rec& rec, std::string_view skip_key) {
  return read_record_impl(r, v, out, rec, {rec.name, false, {}}, false, skip_key, false);
}
template <class Rec, class A>
void write_record_fields(Writer& w, const A& in, const Rec& rec) {
  json::write_record_fields(w, in, rec);
}
}  // namespace detail

// ---- declared forms -------------------------------------------------------------

// The reading and writing of each kind of declaration, for QV_JSON_DEFINE.
template <class T, class... F>
Status read_form(Reader& r, Node v, T& out, const Record<T, F...>& rec) {
  return read_record(r, v, out, rec);
}
template <class T, class... F>
void write_form(Writer& w, const T& in, const Record<T, F...>& rec) {
  write_record(w, in, rec);
}
template <class T, class V, class... Vs>
Status read_form(Reader& r, Node v, T& out, const TaggedUnion<T, V, Vs...>& u) {
  return u.read(r, v, out);
}
template <class T, class V, class... Vs>
void write_form(Writer& w, const T& in, const TaggedUnion<T, V, Vs...>& u) {
  u.write(w, in);
}
template <class T, class E, class... Ps>
Status read_form(Reader& r, Node v, T& out, const KindUnion<T, E, Ps...>& u) {
  return u.read(r, v, out);
}
template <class T, class E, class... Ps>
void write_form(Writer& w, const T& in, const KindUnion<T, E, Ps...>& u) {
  u.write(w, in);
}
template <class E>
requires std::is_enum_v<E> Status read_form(Reader& r, Node v, E& out, const EnumSpec& spec) {
  return read_enum(r, v, spec, out);
}
template <class E>
requires std::is_enum_v<E>
void write_form(Writer& w, const E& in, const EnumSpec& spec) { write_enum(w, spec, in); }

// Defines the read_json / write_json that QV_JSON_DECLARE declared, from a
// declaration (a record, a tagged union or an EnumSpec) visible here. Use it
// in the namespace of the type.
#define QV_JSON_DEFINE(Type, declaration)                                                          \
  ::quorvexia::engine::json::Status read_json(::quorvexia::engine::json::Reader& qv_json_r,        \
                                              ::quorvexia::engine::json::Node qv_json_v,           \
                                              Type& qv_json_out) {                                 \
    return ::quorvexia::engine::json::read_form(qv_json_r, qv_json_v, qv_json_out, (declaration)); \
  }                                                                                                \
  void write_json(::quorvexia::engine::json::Writer& qv_json_w, const Type& qv_json_in) {          \
    ::quorvexia::engine::json::write_form(qv_json_w, qv_json_in, (declaration));                   \
  }                                                                                                \
  static_assert(true, "")

// ---- entry points ---------------------------------------------------------

// Parses `text` and calls read(context, reader, root) with a reader of text
// while the parsed text lives. A read that fails, or text the fast parser
// refuses, is done again from a tree built by parse(), so error texts,
// positions and unknown-key reports are those of reading a tree in document
// order; unknown keys reach `on_unknown` only from the read that counts. A
// parse error comes back as Error{message, ".", npos}.
using ReadRootFn = Status (*)(void* context, Reader& r, Node root);
Status read_text(std::string_view text, ReadRootFn read, void* context, const UnknownKeyFn& on_unknown);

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
// error's offset locates the failing value (Error::with_position). No tree
// is built while the text reads: records read straight from the parsed text.
template <class T>
std::expected<T, Error> from_text(std::string_view text, UnknownKeyFn on_unknown = {}) {
  T out{};
  QV_JSON_TRY(read_text(
      text,
      [](void* c, Reader& r, Node root) -> Status {
        // A read that failed is done again from a tree: start it afresh.
        T& out = *static_cast<T*>(c);
        out = T{};
        return read_json(r, root, out);
      },
      &out, on_unknown));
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

// Text for a file on disk: pretty, and neither a non-finite number nor an
// invalid UTF-8 sequence ever makes the file unreadable.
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
