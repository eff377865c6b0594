// EnabledDacTypes: the set of DAC families that discovery may use.
#pragma once

#include <expected>
#include <string>
#include <unordered_set>

#include "dac/device/dac_type.hpp"

namespace quorvexia::dac {

struct EnabledDacTypes {
  std::unordered_set<DacType> types = all_types();

  // The seven built-in families (every family but Custom); also the default.
  static EnabledDacTypes all() { return EnabledDacTypes{}; }
  static EnabledDacTypes none() { return EnabledDacTypes{{}}; }

  // Both return the set for chaining; adding a present type or removing an
  // absent one changes nothing.
  EnabledDacTypes& enable(const DacType& type) {
    types.insert(type);
    return *this;
  }
  EnabledDacTypes& disable(const DacType& type) {
    types.erase(type);
    return *this;
  }
  bool is_enabled(const DacType& type) const { return types.contains(type); }

  // EnabledDacTypes { types: {Helios, Idn} }
  std::string debug_string() const;

  friend bool operator==(const EnabledDacTypes&, const EnabledDacTypes&) = default;

 private:
  static std::unordered_set<DacType> all_types();
};

// {"types": [...]} in the set's iteration order; reading also takes the
// one-element array form and merges duplicates.
std::expected<void, engine::json::Error> read_json(engine::json::Reader& r, engine::json::Node v,
                                                   EnabledDacTypes& out);
void write_json(engine::json::Writer& w, const EnabledDacTypes& set);

}  // namespace quorvexia::dac
