// The stored form of OSC mappings: {"address": "/fader/1", "target": {...}}
// with "range" only when it is not (0.0, 1.0).

#include "runtime/osc/mapping.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;

namespace {

const auto kOscMapping =
    json::record<OscMapping>("OscMapping", json::field("address", &OscMapping::address).required(),
                             json::field("target", &OscMapping::target).required(),
                             json::field("range", &OscMapping::range).skip_if([](const ControlRange& r) {
                               return is_default_range(r);
                             }));

}  // namespace

QV_JSON_DEFINE(OscMapping, kOscMapping);

std::size_t specificity(std::string_view address) {
  std::size_t count = 0;
  while (!address.empty()) {
    const std::size_t slash = address.find('/');
    const std::string_view segment = address.substr(0, slash);
    if (!segment.empty() && segment != "*" && segment != "**") ++count;
    if (slash == std::string_view::npos) break;
    address.remove_prefix(slash + 1);
  }
  return count;
}

}  // namespace quorvexia::runtime
