// What a DAC can do and how it is fed: OutputModel, DacCapabilities, the
// static capability row of each family, and DacInfo, the descriptor of a DAC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dac/device/dac_type.hpp"

namespace quorvexia::dac {

enum class OutputModel : std::uint8_t {
  UsbFrameSwap,  // whole frames written into the device, which swaps when ready
  NetworkFifo,   // a device point buffer kept filled to a target level
  UdpTimed,      // clock-paced slices without a buffer report
  BlockingFifo,  // blocking writes that return when the device took the points
};

// "UsbFrameSwap", "NetworkFifo", "UdpTimed", "BlockingFifo".
std::string_view output_model_name(OutputModel model);

struct DacCapabilities {
  std::uint64_t max_points_per_chunk = 0;  // most points one write takes
  std::uint32_t pps_min = 0;
  std::uint32_t pps_max = 0;
  OutputModel output_model = OutputModel::NetworkFifo;

  friend bool operator==(const DacCapabilities&, const DacCapabilities&) = default;
};

// The family's starting capabilities; a connected driver's own caps replace
// them in the DacInfo of an opened DAC. Custom takes the last row whatever
// its text.
DacCapabilities caps_for_dac_type(const DacType& type);

struct DacInfo {
  std::string id;  // stable id, "prefix:key"
  std::string name;
  DacType dac_type;
  DacCapabilities caps;

  friend bool operator==(const DacInfo&, const DacInfo&) = default;
};

}  // namespace quorvexia::dac
