#include "dac/device/enabled_types.hpp"

#include <vector>

#include "engine/json/record.hpp"

namespace quorvexia::dac {

namespace json = engine::json;

namespace {

using TypeSet = std::unordered_set<DacType>;

json::Status read_types(json::Reader& r, json::Node v, TypeSet& out) {
  std::vector<DacType> list;
  QV_JSON_TRY(json::read_json(r, v, list));
  out = TypeSet(list.begin(), list.end());
  return {};
}

void write_types(json::Writer& w, const TypeSet& set) {
  w.begin_array();
  for (const DacType& t : set) write_json(w, t);
  w.end_array();
}

const auto kRecord = json::record<EnabledDacTypes>(
    "EnabledDacTypes",
    json::field("types", &EnabledDacTypes::types).required().read_with(read_types).write_with(write_types));

}  // namespace

TypeSet EnabledDacTypes::all_types() {
  TypeSet set;
  for (std::size_t i = 0; i < kBuiltinFamilyCount; ++i) set.insert(DacType(static_cast<DacFamily>(i)));
  return set;
}

std::string EnabledDacTypes::debug_string() const {
  std::string out = "EnabledDacTypes { types: {";
  bool first = true;
  for (const DacType& t : types) {
    out += first ? "" : ", ";
    out += t.debug_string();
    first = false;
  }
  return out + "} }";
}

json::Status read_json(json::Reader& r, json::Node v, EnabledDacTypes& out) {
  return json::read_record(r, v, out, kRecord);
}

void write_json(json::Writer& w, const EnabledDacTypes& set) { json::write_record(w, set, kRecord); }

}  // namespace quorvexia::dac
