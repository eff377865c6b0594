#include "dac/device/capabilities.hpp"

#include <array>

namespace quorvexia::dac {

namespace {

// Helios takes 4095 points per frame (not 4096) and starts at 7 pps; the
// sound-card outputs use the buffer-feeding model although no network is
// involved.
constexpr std::array<DacCapabilities, 8> kCaps = {{
    {4095, 7, 65535, OutputModel::UsbFrameSwap},  // Helios
    {1799, 1, 100000, OutputModel::NetworkFifo},  // EtherDream
    {179, 1, 100000, OutputModel::UdpTimed},      // Idn
    {80, 1, 30000, OutputModel::NetworkFifo},     // LaserCubeNetwork
    {4096, 1, 35000, OutputModel::BlockingFifo},  // LaserCubeUsb
    {4096, 1, 100000, OutputModel::NetworkFifo},  // Oscilloscope
    {4096, 1, 100000, OutputModel::NetworkFifo},  // Avb
    {4096, 1, 100000, OutputModel::NetworkFifo},  // Custom
}};

}  // namespace

std::string_view output_model_name(OutputModel model) {
  switch (model) {
    case OutputModel::UsbFrameSwap:
      return "UsbFrameSwap";
    case OutputModel::NetworkFifo:
      return "NetworkFifo";
    case OutputModel::UdpTimed:
      return "UdpTimed";
    case OutputModel::BlockingFifo:
      return "BlockingFifo";
  }
  return "NetworkFifo";
}

DacCapabilities caps_for_dac_type(const DacType& type) {
  return kCaps[static_cast<std::size_t>(type.family())];
}

}  // namespace quorvexia::dac
