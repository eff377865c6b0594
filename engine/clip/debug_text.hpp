// Diagnostic texts of the clip records, as logs and control-API messages show
// them: the type name and each field by name, in declaration order,
// "RandomRange { min: 0.25, max: 0.75 }".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvexia::engine::clip {

// One field of a diagnostic text: its name and its value's text.
using DebugField = std::pair<std::string_view, std::string>;

// "Name { a: 1, b: 2 }"; a record without fields is "Name".
std::string debug_record(std::string_view type_name, std::initializer_list<DebugField> fields);

// A 32-bit float in its shortest form ("0.1", "20000.0"); "NaN", "inf".
std::string debug_text(float v);
std::string debug_text(bool v);
std::string debug_text(std::uint64_t v);
inline std::string debug_text(std::uint32_t v) { return debug_text(std::uint64_t{v}); }
inline std::string debug_text(std::uint8_t v) { return debug_text(std::uint64_t{v}); }

// "[a, b]" with each element's own text.
template <class T>
std::string debug_list(const std::vector<T>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += to_string(items[i]);
  }
  return out + "]";
}

// "none", or the value's own text.
template <class T>
std::string debug_optional(const std::optional<T>& v) {
  return v ? to_string(*v) : std::string("none");
}

}  // namespace quorvexia::engine::clip
