// UsageAnalytics: what the output layer reports to usage analytics — a
// person property announced once, and the DACs discovery saw. The telemetry
// library implements it; without one nothing is reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::runtime::telemetry {

// One discovered DAC: its stable id and its kind name ("helios",
// "virtual", ...).
struct DiscoveredDacKind {
  std::string stable_id;
  std::string kind;
  friend bool operator==(const DiscoveredDacKind&, const DiscoveredDacKind&) = default;
};

// Any thread; implementations decide themselves when a property counts as
// already announced.
class UsageAnalytics {
 public:
  virtual ~UsageAnalytics() = default;
  virtual void announce_person_property_once(std::string_view property, bool value) = 0;
  // Every DAC of one discovery result; the implementation reports each id
  // only the first time the process sees it.
  virtual void track_discovered_dacs(const std::vector<DiscoveredDacKind>& dacs) = 0;
};

}  // namespace quorvexia::runtime::telemetry
