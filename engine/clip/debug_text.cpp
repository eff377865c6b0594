#include "engine/clip/debug_text.hpp"

#include <cmath>

#include "engine/json/error.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::engine::clip {

std::string debug_record(std::string_view type_name, std::initializer_list<DebugField> fields) {
  std::string out(type_name);
  if (fields.size() == 0) return out;
  out += " { ";
  bool first = true;
  for (const auto& [name, value] : fields) {
    if (!first) out += ", ";
    first = false;
    out += name;
    out += ": ";
    out += value;
  }
  return out + " }";
}

std::string debug_text(float v) { return std::isfinite(v) ? json::format_f32(v) : json::display_float(v); }

std::string debug_text(bool v) { return v ? "true" : "false"; }

std::string debug_text(std::uint64_t v) { return std::to_string(v); }

}  // namespace quorvexia::engine::clip
