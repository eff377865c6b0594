// DacDevice: a device discovery reported, as the DAC manager and the
// published state name it.
#pragma once

#include <string>
#include <vector>

#include "dac/device/dac_type.hpp"

namespace quorvexia::runtime::dac {

struct DacDevice {
  std::string stable_id;
  quorvexia::dac::DacType dac_type;
  std::vector<std::string> legacy_ids;
  friend bool operator==(const DacDevice&, const DacDevice&) = default;
};

}  // namespace quorvexia::runtime::dac
