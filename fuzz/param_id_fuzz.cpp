// Fuzzes parameter ids from outside text: parsing never crashes, and every
// id that parses prints to a canonical text that parses back to it and
// prints the same again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/control/param_id/param_id.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quorvexia::runtime::ParamId;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto id = ParamId::parse(text);
  if (!id) {
    if (id.error().text != text) std::abort();
    return 0;
  }
  const auto canonical = id->to_string();
  auto again = ParamId::parse(canonical);
  if (!again || !(*again == *id) || again->to_string() != canonical) std::abort();
  return 0;
}
