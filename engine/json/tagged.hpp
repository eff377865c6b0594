// Enumerations and tagged unions: value-less enumerations read and written
// by name, and enumerations with data declared once (names, aliases and the
// payload of each variant), externally tagged ({"Name": payload}) or
// internally tagged ({"mode": "Name", ...fields}). Include through record.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/json/fwd.hpp"
#include "engine/json/reader.hpp"

namespace quorvexia::engine::json {

// ---- enumerations ---------------------------------------------------------

// The names of an enumeration: `names[i]` is the written name of the value
// with index i; `aliases` are further names accepted on reading; `expected`
// is the list the unknown-variant message shows (all accepted names in the
// order to list them; defaults to `names`). `index_when_buffered`: read
// from buffered content, the value may also be given as its index, a JSON
// integer (0 <= i < the name count); other readers refuse a number.
struct EnumSpec {
  std::span<const std::string_view> names;
  std::span<const Alias> aliases = {};
  std::span<const std::string_view> expected = {};
  bool index_when_buffered = false;

  // This spec, also taking the index from buffered content.
  constexpr EnumSpec with_buffered_index() const {
    EnumSpec s = *this;
    s.index_when_buffered = true;
    return s;
  }

  std::span<const std::string_view> listed() const { return expected.empty() ? names : expected; }
  std::optional<std::uint32_t> lookup(std::string_view name) const;
  // The written name of value `index`, or none past the end of the table.
  std::optional<std::string_view> name_of(std::size_t index) const;
};

// An externally tagged value split into its variant index and payload
// (absent for the bare-string form).
struct Tagged {
  std::uint32_t index = 0;
  std::string_view name;
  Node payload;
};

// Shape and name of an externally tagged value: a string, or an object with
// exactly one member. The name is looked up before the payload is looked at.
Status read_tag(Reader& r, Node v, const EnumSpec& spec, Tagged& out);
// The tag of an internally tagged value: an object whose member `tag_key`,
// wherever it stands, names the variant ("internally tagged enum {enum_name}"
// in the type message). The caller reads the other members after it.
Status read_internal_tag(Reader& r, Node v, std::string_view tag_key, const EnumSpec& spec,
                         std::string_view enum_name, std::uint32_t& index);
// A unit variant's payload: absent or null (buffered content also allows {}).
Status read_unit_payload(Reader& r, Node v, const Tagged& t);
// A newtype variant's payload must be present.
Status expect_newtype_payload(Reader& r, Node v, const Tagged& t);
// A struct variant's payload must be present and an object (buffered content:
// an object or an array).
Status expect_struct_payload(Reader& r, Node v, const Tagged& t);
// A tuple variant's payload must be present.
Status expect_tuple_payload(Reader& r, Node v, const Tagged& t);

// A value-less enumeration: a string, or {"Name": null} (and its index
// where the `EnumSpec` takes one).
Status read_unit_enum(Reader& r, Node v, const EnumSpec& spec, std::uint32_t& index);

// Writes the name of value `index`; an index past the name table is a
// program fault: it is logged and written as a text that no reader accepts,
// never read out of bounds.
void write_enum_index(Writer& w, const EnumSpec& spec, std::size_t index);

template <class E>
requires std::is_enum_v<E> Status read_enum(Reader& r, Node v, const EnumSpec& spec, E& out) {
  std::uint32_t index = 0;
  QV_JSON_TRY(read_unit_enum(r, v, spec, index));
  out = static_cast<E>(index);
  return {};
}

template <class E>
requires std::is_enum_v<E>
void write_enum(Writer& w, const EnumSpec& spec, E e) {
  write_enum_index(w, spec, static_cast<std::size_t>(e));
}

// ---- tagged unions ----------------------------------------------------------

namespace detail {

// The name of a variant as length and type messages give it: "Owner::Name".
struct VariantName {
  std::string_view owner;
  std::string_view name;
  std::string text() const { return std::string(owner) + "::" + std::string(name); }
};

template <class A, class M>
Status read_newtype(Reader& r, Node v, const Tagged& t, M& out) {
  QV_JSON_TRY(expect_newtype_payload(r, v, t));
  PathScope scope(r, t.name);
  return read_json(r, t.payload, out);
}

// A tuple variant's payload is a sequence of at least `count` elements;
// surplus elements are refused after reading them (check_tuple_end).
Status expect_tuple(Reader& r, Node payload, VariantName name, std::size_t count);
Status check_tuple_end(Reader& r, Node payload, std::size_t count);

}  // namespace detail

// Payload forms of a variant. Each reads the payload of an externally tagged
// value into the alternative and writes it after the variant's key.
struct UnitPayload {
  static constexpr bool kUnit = true;
  template <class A>
  Status read(Reader& r, Node v, const Tagged& t, A&, detail::VariantName) const {
    return read_unit_payload(r, v, t);
  }
  template <class A>
  void write(Writer&, const A&) const {}
};

// The payload is one value: the whole alternative (`member` null) or one of
// its members.
template <class A, class M>
struct NewtypePayload {
  static constexpr bool kUnit = false;
  M A::*member = nullptr;
  Status read(Reader& r, Node v, const Tagged& t, A& a, detail::VariantName) const {
    return detail::read_newtype<A>(r, v, t, a.*member);
  }
  void write(Writer& w, const A& a) const { write_json(w, a.*member); }
};

template <class A>
struct WholePayload {
  static constexpr bool kUnit = false;
  Status read(Reader& r, Node v, const Tagged& t, A& a, detail::VariantName) const {
    return detail::read_newtype<A>(r, v, t, a);
  }
  void write(Writer& w, const A& a) const { write_json(w, a); }
};

// The payload is a sequence of the listed members, in order.
template <class A, class... M>
struct TuplePayload {
  static constexpr bool kUnit = false;
  std::tuple<M A::*...> members;

  Status read(Reader& r, Node v, const Tagged& t, A& a, detail::VariantName name) const {
    constexpr std::size_t N = sizeof...(M);
    QV_JSON_TRY(expect_tuple_payload(r, v, t));
    PathScope scope(r, t.name);
    QV_JSON_TRY(detail::expect_tuple(r, t.payload, name, N));
    Node::Items::iterator item = t.payload.items().begin();
    Status status;
    std::size_t i = 0;
    std::apply(
        [&](auto... m) {
          ((status ? (void)([&] {
             PathScope element(r, i);
             status = read_json(r, *item, a.*m);
             ++item;
             ++i;
           }())
                   : (void)0),
           ...);
        },
        members);
    QV_JSON_TRY(status);
    return detail::check_tuple_end(r, t.payload, N);
  }
  void write(Writer& w, const A& a) const {
    w.begin_array();
    std::apply([&](auto... m) { (write_json(w, a.*m), ...); }, members);
    w.end_array();
  }
};

// The payload is a declared record (see record.hpp) of the alternative.
template <class A, class Rec>
struct StructPayload {
  static constexpr bool kUnit = false;
  const Rec* rec = nullptr;
  Status read(Reader& r, Node v, const Tagged& t, A& a, detail::VariantName name) const;
  void write(Writer& w, const A& a) const;
};

// One variant of a union: its name, older names, and the alternative type
// `A` that holds it with the payload form `P`.
template <class A, class P>
struct Variant {
  using Alt = A;
  static constexpr std::size_t kMaxAliases = 2;
  std::string_view name;
  P payload;
  std::array<std::string_view, kMaxAliases> aliases{};

  // A further name accepted on reading.
  Variant alias(std::string_view older) const {
    Variant v = *this;
    for (auto& a : v.aliases) {
      if (a.empty()) {
        a = older;
        break;
      }
    }
    return v;
  }
};

// A variant without data: "Name" (or {"Name": null}).
template <class A>
Variant<A, UnitPayload> unit(std::string_view name) {
  return {name, {}};
}
// A variant whose payload is the value of one member: {"Name": value}.
template <class A, class M>
Variant<A, NewtypePayload<A, M>> newtype(std::string_view name, M A::*member) {
  return {name, {member}};
}
// A variant whose payload is the alternative's own JSON form.
template <class A>
Variant<A, WholePayload<A>> newtype(std::string_view name) {
  return {name, {}};
}
// A variant whose payload is a sequence of members: {"Name": [a, b]}.
template <class A, class... M>
Variant<A, TuplePayload<A, M...>> tuple_variant(std::string_view name, M A::*... members) {
  return {name, {std::tuple<M A::*...>{members...}}};
}
// A variant whose payload is a declared record: {"Name": {...}}.
template <class A, class Rec>
Variant<A, StructPayload<A, Rec>> struct_variant(std::string_view name, const Rec& rec) {
  return {name, {&rec}};
}

namespace detail {

// Where the union's value lives: a std::variant member of T, or T itself.
template <class T, class V>
struct VariantAccess {
  V T::*member = nullptr;
  V& of(T& t) const {
    if constexpr (std::is_same_v<T, V>)
      return t;
    else
      return t.*member;
  }
  const V& of(const T& t) const {
    if constexpr (std::is_same_v<T, V>)
      return t;
    else
      return t.*member;
  }
};

template <class A, class... Vs>
constexpr std::size_t index_of_alt() {
  constexpr bool matches[] = {std::is_same_v<A, typename Vs::Alt>...};
  for (std::size_t i = 0; i < sizeof...(Vs); ++i)
    if (matches[i]) return i;
  return sizeof...(Vs);
}

// Names of a union's variants and the accepted names its messages list.
struct UnionNames {
  std::vector<std::string_view> names;
  std::vector<Alias> aliases;
  std::vector<std::string_view> expected;
  EnumSpec spec() const { return EnumSpec{names, aliases, expected}; }
};

template <class P>
concept is_struct_payload = requires(const P& p) {
  p.rec;
};

// The keys of a unit variant of an internally tagged union, all unknown but the tag.
void report_untagged_keys(Reader& r, Node v, std::string_view tag_key);

template <class Rec, class A>
Status read_record_fields(Reader& r, Node v, A& out, const Rec& rec, std::string_view skip_key);
template <class Rec, class A>
void write_record_fields(Writer& w, const A& in, const Rec& rec);

}  // namespace detail

// An enumeration with data held in a std::variant: declared once with its
// variants, in any order of the std::variant's alternatives.
//
//   const auto kMaxColumns = json::tagged<MaxColumns>("MaxColumns", &MaxColumns::value,
//       json::newtype<MaxColumns::Limit>("Limit", &MaxColumns::Limit::count),
//       json::unit<MaxColumns::Unlimited>("Unlimited"));
template <class T, class V, class... Vs>
struct TaggedUnion {
  std::string_view name;  // "MaxColumns" in "tuple variant MaxColumns::X" and similar
  detail::VariantAccess<T, V> access;
  std::tuple<Vs...> variants;
  detail::UnionNames names;
  std::string_view tag_key;  // internally tagged when not empty

  // Internally tagged: an object whose key `key` names the variant and whose
  // other keys are the variant's record fields ({"mode": "On", "min_run": 8}).
  // Only unit and struct variants take this form.
  TaggedUnion internally_tagged(std::string_view key) const {
    TaggedUnion u = *this;
    u.tag_key = key;
    return u;
  }

  Status read(Reader& r, Node v, T& out) const {
    const EnumSpec spec = names.spec();
    std::uint32_t index = 0;
    if (!tag_key.empty()) {
      QV_JSON_TRY(read_internal_tag(r, v, tag_key, spec, name, index));
      return dispatch(
          index,
          [&](const auto& variant, auto& alt) -> Status {
            using P = std::remove_cvref_t<decltype(variant.payload)>;
            if constexpr (P::kUnit) {
              detail::report_untagged_keys(r, v, tag_key);
              return {};
            } else if constexpr (detail::is_struct_payload<P>) {
              return detail::read_record_fields(r, v, alt, *variant.payload.rec, tag_key);
            } else {
              // Only unit and struct variants take the internally tagged form.
              return r.fail(v, invalid_type("newtype variant", "struct variant"));
            }
          },
          out);
    }
    Tagged t;
    QV_JSON_TRY(read_tag(r, v, spec, t));
    return dispatch(
        t.index,
        [&](const auto& variant, auto& alt) -> Status {
          return variant.payload.read(r, v, t, alt, detail::VariantName{name, variant.name});
        },
        out);
  }

  void write(Writer& w, const T& in) const {
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          constexpr std::size_t I = detail::index_of_alt<A, Vs...>();
          static_assert(I < sizeof...(Vs), "an alternative of the variant has no declared variant");
          const auto& variant = std::get<I>(variants);
          using P = std::remove_cvref_t<decltype(variant.payload)>;
          if (!tag_key.empty()) {
            w.begin_object();
            w.key(tag_key);
            w.string(variant.name);
            if constexpr (detail::is_struct_payload<P>)
              detail::write_record_fields(w, alt, *variant.payload.rec);
            w.end_object();
          } else if constexpr (P::kUnit) {
            w.string(variant.name);
          } else {
            w.begin_object();
            w.key(variant.name);
            variant.payload.write(w, alt);
            w.end_object();
          }
        },
        access.of(in));
  }

 private:
  // Emplaces the alternative of variant `index` in `out` and hands both to fn.
  template <class Fn>
  Status dispatch(std::uint32_t index, Fn&& fn, T& out) const {
    return dispatch_at(index, fn, out, std::index_sequence_for<Vs...>{});
  }
  template <std::size_t I, class Fn>
  Status dispatch_one(Fn& fn, T& out) const {
    // Read into a fresh alternative and assign it: emplace would need the
    // alternative's default-constructibility trait, which the compiler may
    // have settled (wrongly) while the enclosing type was incomplete.
    typename std::tuple_element_t<I, std::tuple<Vs...>>::Alt alt{};
    QV_JSON_TRY(fn(std::get<I>(variants), alt));
    access.of(out) = std::move(alt);
    return {};
  }
  template <class Fn, std::size_t... I>
  Status dispatch_at(std::uint32_t index, Fn& fn, T& out, std::index_sequence<I...>) const {
    Status s;
    ((I == index ? (s = dispatch_one<I>(fn, out), true) : false) || ...);
    return s;
  }
};

namespace detail {
template <class... Vs>
UnionNames union_names(const Vs&... vs) {
  UnionNames n;
  (n.names.push_back(vs.name), ...);
  std::uint32_t i = 0;
  (
      [&] {
        for (std::string_view a : vs.aliases)
          if (!a.empty()) n.aliases.push_back(Alias{a, i});
        ++i;
      }(),
      ...);
  if (!n.aliases.empty()) n.expected = grouped_names(n.names, n.aliases);
  return n;
}
}  // namespace detail

// A union held in the std::variant member `member` of T.
template <class T, class V, class... Vs>
requires(!std::is_same_v<T, V>) TaggedUnion<T, V, Vs...> tagged(std::string_view name, V T::*member,
                                                                const Vs&... variants) {
  return {name, {member}, std::tuple<Vs...>{variants...}, detail::union_names(variants...), {}};
}
// A union that is itself a std::variant.
template <class V, class... Vs>
TaggedUnion<V, V, Vs...> tagged(std::string_view name, const Vs&... variants) {
  return {name, {nullptr}, std::tuple<Vs...>{variants...}, detail::union_names(variants...), {}};
}

// An enumeration with data kept as a record with an enumeration member that
// says which variant it holds (the other members carry the data of the
// variants that have some). Every value of the enumeration is a unit variant
// except those given a payload:
//
//   const auto kOwner = json::tagged_by<ParameterOwner>("ParameterOwner", &ParameterOwner::kind,
//       kOwnerSpec, json::with_tuple(OwnerKind::Modulator, &ParameterOwner::modulator_type,
//                                    &ParameterOwner::modulator_position));
template <class T, class P>
struct KindPayload {
  std::uint32_t index;
  P payload;
};

template <class E, class T, class... M>
requires std::is_enum_v<E> KindPayload<T, TuplePayload<T, M...>> with_tuple(E kind, M T::*... members) {
  return {static_cast<std::uint32_t>(kind), {std::tuple<M T::*...>{members...}}};
}
template <class E, class T, class M>
requires std::is_enum_v<E> KindPayload<T, NewtypePayload<T, M>> with_newtype(E kind, M T::*member) {
  return {static_cast<std::uint32_t>(kind), {member}};
}

template <class T, class E, class... Ps>
struct KindUnion {
  std::string_view name;
  E T::*kind;
  EnumSpec spec;
  std::tuple<Ps...> payloads;

  Status read(Reader& r, Node v, T& out) const {
    Tagged t;
    QV_JSON_TRY(read_tag(r, v, spec, t));
    out = T{};
    out.*kind = static_cast<E>(t.index);
    Status s;
    const bool found = std::apply(
        [&](const auto&... p) {
          return (
              (p.index == t.index
                   ? (s = p.payload.read(r, v, t, out, detail::VariantName{name, spec.names[t.index]}), true)
                   : false) ||
              ...);
        },
        payloads);
    if (!found) return read_unit_payload(r, v, t);
    return s;
  }

  void write(Writer& w, const T& in) const {
    const auto index = static_cast<std::uint32_t>(in.*kind);
    bool written = false;
    std::apply(
        [&](const auto&... p) {
          ((p.index == index ? (void)(written = true, w.begin_object(), w.key(spec.names[index]),
                                      p.payload.write(w, in), w.end_object())
                             : (void)0),
           ...);
        },
        payloads);
    if (!written) write_enum_index(w, spec, index);
  }
};

template <class T, class E, class... Ps>
KindUnion<T, E, Ps...> tagged_by(std::string_view name, E T::*kind, const EnumSpec& spec,
                                 const Ps&... payloads) {
  return {name, kind, spec, std::tuple<Ps...>{payloads...}};
}

}  // namespace quorvexia::engine::json
