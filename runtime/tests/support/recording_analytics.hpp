// A UsageAnalytics that records what it was told.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "runtime/telemetry/usage_analytics.hpp"

namespace quorvexia::runtime::testing {

class RecordingAnalytics final : public telemetry::UsageAnalytics {
 public:
  void announce_person_property_once(std::string_view property, bool value) override {
    std::lock_guard lock(mutex_);
    properties_.emplace_back(std::string(property), value);
  }
  void track_discovered_dacs(const std::vector<telemetry::DiscoveredDacKind>& dacs) override {
    std::lock_guard lock(mutex_);
    tracked_.push_back(dacs);
  }
  std::vector<std::pair<std::string, bool>> properties() const {
    std::lock_guard lock(mutex_);
    return properties_;
  }
  std::vector<std::vector<telemetry::DiscoveredDacKind>> tracked() const {
    std::lock_guard lock(mutex_);
    return tracked_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, bool>> properties_;
  std::vector<std::vector<telemetry::DiscoveredDacKind>> tracked_;
};

}  // namespace quorvexia::runtime::testing
