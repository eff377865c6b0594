// Fuzzes control targets read from mapping-file text: reading never
// crashes, and every target read writes a text that reads back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/json/record.hpp"
#include "runtime/control/target.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace json = quorvexia::engine::json;
  using quorvexia::runtime::ControlTarget;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto target = json::from_text<ControlTarget>(text);
  if (!target) return 0;
  auto back = json::from_text<ControlTarget>(json::to_json_text(*target));
  if (!back || !(*back == *target)) std::abort();
  auto tree = json::from_tree<ControlTarget>(json::to_json_tree(*target));
  if (!tree || !(*tree == *target)) std::abort();
  return 0;
}
