// The fields of a declared record: a key bound to a member (or to a getter
// and a setter), with its options: required, default, older key names,
// checks of the value read, and custom forms. Include through record.hpp.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/json/reader.hpp"

namespace quorvexia::engine::json {

namespace detail {
template <class M>
using ReadFn = Status (*)(Reader&, Node, M&);
template <class M>
using WriteFn = void (*)(Writer&, const M&);
template <class M>
using SkipFn = bool (*)(const M&);

// Logs that a value was replaced before it reached a file.
void warn_non_finite(std::string_view key);

template <class M>
constexpr bool is_float_v = std::is_same_v<M, float> || std::is_same_v<M, double>;

template <class M>
struct Unwrap {
  using type = M;
};
template <class M>
struct Unwrap<std::optional<M>> {
  using type = M;
};
// The checked type of a field: the contained type of an optional.
template <class M>
using checked_t = typename Unwrap<M>::type;

template <class M>
concept Number = std::is_arithmetic_v<M> && !std::is_same_v<M, bool>;
template <class M>
concept HasSize = requires(const M& m) {
  { m.size() } -> std::convertible_to<std::size_t>;
};

// Whether a member type has its own form; a field of a type without one
// must name a custom reader and writer.
template <class M>
concept HasReadJson = requires(Reader& r, Node v, M& m) {
  read_json(r, v, m);
};
template <class M>
concept HasWriteJson = requires(Writer& w, const M& m) {
  write_json(w, m);
};

// Texts of the checks' refusals (reader.cpp).
std::string range_expectation(double lo, double hi, bool integral);
std::string length_expectation(Node v, std::size_t min, std::size_t max);
std::unexpected<Error> refuse_value(Reader& r, Node v, std::string_view expected);

// The checks a field applies to the value once it is read. An absent
// optional passes every check.
template <class M>
struct Checks {
  using C = checked_t<M>;
  using Bound = std::conditional_t<Number<C>, C, char>;

  bool has_range = false;
  Bound lo{};
  Bound hi{};
  std::string_view range_text;  // expectation text; generated when empty
  bool has_length = false;
  std::size_t min_length = 0;
  std::size_t max_length = std::numeric_limits<std::size_t>::max();
  bool finite = false;

  bool any() const { return has_range || has_length || finite; }

  Status apply(Reader& r, Node v, const M& m) const {
    const C* c = nullptr;
    if constexpr (std::is_same_v<C, M>) {
      c = &m;
    } else {
      if (!m) return {};
      c = &*m;
    }
    if constexpr (Number<C>) {
      if (finite || has_range) {
        if constexpr (std::is_floating_point_v<C>) {
          if (!std::isfinite(*c))
            return refuse_value(r, v, std::is_same_v<C, float> ? "a finite f32" : "a finite f64");
        }
      }
      if (has_range && (*c < lo || *c > hi)) {
        if (!range_text.empty()) return refuse_value(r, v, range_text);
        return refuse_value(
            r, v, range_expectation(static_cast<double>(lo), static_cast<double>(hi), std::is_integral_v<C>));
      }
    }
    if constexpr (HasSize<C>) {
      if (has_length && (c->size() < min_length || c->size() > max_length))
        return refuse_value(r, v, length_expectation(v, min_length, max_length));
    }
    return {};
  }
};

// Options shared by every kind of field; `Self` is the field type, so each
// option returns a changed copy of it.
template <class Self, class M>
struct FieldOptions {
  static constexpr std::size_t kMaxOlderKeys = 3;

  std::string_view key;
  std::array<std::string_view, kMaxOlderKeys> older_keys{};
  bool is_required = false;
  std::optional<M> default_value{};
  ReadFn<M> reader = nullptr;
  Checks<M> checks{};

  // A missing key fails with "missing field `key`".
  Self required() const {
    return with([](Self& f) { f.is_required = true; });
  }
  // A missing key takes `v`. Without this a missing key keeps the member's
  // value in a value-initialised record, so give it only where the two
  // differ.
  Self or_default(M v) const {
    Self f = self();
    f.default_value = std::move(v);
    return f;
  }
  // A former name of the key, still accepted on reading (the value is
  // written under the current key). The key and a former name given
  // together fail with "duplicate field `key`".
  Self older_name(std::string_view name) const {
    Self f = self();
    for (auto& k : f.older_keys) {
      if (k.empty()) {
        k = name;
        return f;
      }
    }
    return f;  // more than kMaxOlderKeys names: the rest are ignored
  }
  // Refuses a number outside [lo, hi] (and a non-finite float):
  // "invalid value: integer `300`, expected a value from 0 to 255". The
  // expectation can be given instead of the generated one.
  template <class B>
  requires Number<checked_t<M>> Self range(B lo, B hi, std::string_view expected = {})
  const {
    Self f = self();
    f.checks.has_range = true;
    f.checks.lo = static_cast<checked_t<M>>(lo);
    f.checks.hi = static_cast<checked_t<M>>(hi);
    f.checks.range_text = expected;
    return f;
  }
  // Refuses a string (in bytes), sequence or map whose length is outside
  // [min, max]: "invalid value: sequence, expected a sequence of at most 8
  // elements".
  Self length(std::size_t min, std::size_t max) const requires HasSize<checked_t<M>> {
    Self f = self();
    f.checks.has_length = true;
    f.checks.min_length = min;
    f.checks.max_length = max;
    return f;
  }
  // Refuses a non-finite float ("invalid value: ..., expected a finite f64").
  // An f32 field refuses a number that overflows it in any case.
  Self finite() const requires std::is_floating_point_v<checked_t<M>> {
    return with([](Self& f) { f.checks.finite = true; });
  }
  // A custom reading form for this field alone.
  Self read_with(ReadFn<M> fn) const {
    Self f = self();
    f.reader = fn;
    return f;
  }

  // Whether `k` is this field's key or one of its former names.
  bool accepts(std::string_view k) const {
    if (same_key(k, key)) return true;
    for (std::string_view o : older_keys)
      if (!o.empty() && same_key(o, k)) return true;
    return false;
  }

  // Reads a scalar member with no custom reader or check without building a
  // status; false when it did not (the member is then unchanged).
  bool try_read_value(Node v, M& m) const {
    if constexpr (Scalar<M>) {
      return reader == nullptr && !checks.any() && try_read(v, m);
    } else {
      return false;
    }
  }

  Status read_value(Reader& r, Node v, M& m) const {
    if (reader) {
      QV_JSON_TRY(reader(r, v, m));
    } else if constexpr (HasReadJson<M>) {
      QV_JSON_TRY(read_json(r, v, m));
    } else {
      return r.fail(v, "field `" + std::string(key) + "` has no reader");
    }
    if (checks.any()) return checks.apply(r, v, m);
    return {};
  }

 protected:
  const Self& self() const { return static_cast<const Self&>(*this); }
  template <class Fn>
  Self with(Fn fn) const {
    Self f = self();
    fn(f);
    return f;
  }
};
}  // namespace detail

// One declared field of record T bound to the member `member`. Missing keys
// keep the member's value in a value-initialised T unless the field is
// required or names its own default.
template <class T, class M>
struct Field : detail::FieldOptions<Field<T, M>, M> {
  M T::*member = nullptr;
  detail::SkipFn<M> skip = nullptr;
  detail::WriteFn<M> writer = nullptr;

  // Leaves the key out when writing if `pred(member)` holds.
  Field skip_if(detail::SkipFn<M> pred) const {
    Field f = *this;
    f.skip = pred;
    return f;
  }
  Field write_with(detail::WriteFn<M> fn) const {
    Field f = *this;
    f.writer = fn;
    return f;
  }

  Status read(Reader& r, Node v, T& out) const { return this->read_value(r, v, out.*member); }
  bool try_read(Node v, T& out) const { return this->try_read_value(v, out.*member); }

  bool skipped(const T& in) const { return skip && skip(in.*member); }

  void write(Writer& w, const T& in) const {
    const M& m = in.*member;
    if constexpr (detail::is_float_v<M>) {
      if (w.persistent() && !std::isfinite(m)) {
        w.note_replaced(this->key, "non-finite number");
        const M fallback = this->default_value ? *this->default_value : T{}.*member;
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
    if (this->default_value) out.*member = *this->default_value;
  }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
  Field<T, M> f;
  f.key = key;
  f.member = member;
  return f;
}

// A field of a class read and written through functions instead of a
// member: `get(const T&)` gives what is written (anything with a JSON form),
// `set(T&, M&&)` takes the value read. Reading starts from T{} and calls the
// setters in the order the keys are met, then the setters of absent fields
// that have a default.
template <class T, class M, class Get, class Set>
struct Property : detail::FieldOptions<Property<T, M, Get, Set>, M> {
  Get get;
  Set set;

  Status read(Reader& r, Node v, T& out) const {
    M m{};
    QV_JSON_TRY(this->read_value(r, v, m));
    set(out, std::move(m));
    return {};
  }
  bool try_read(Node, T&) const { return false; }
  bool skipped(const T&) const { return false; }
  void write(Writer& w, const T& in) const { write_json(w, get(in)); }
  void apply_default(T& out) const {
    if (this->default_value) set(out, M(*this->default_value));
  }
};

template <class T, class M, class Get, class Set>
Property<T, M, Get, Set> property(std::string_view key, Get get, Set set) {
  Property<T, M, Get, Set> p{{}, std::move(get), std::move(set)};
  p.key = key;
  return p;
}

// Skip predicate for optional fields that are left out when absent.
template <class M>
bool is_none(const std::optional<M>& v) {
  return !v.has_value();
}

}  // namespace quorvexia::engine::json
