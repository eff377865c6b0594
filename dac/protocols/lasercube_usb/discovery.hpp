// LaserCubeUsbDiscoverer: finds LaserCube USB DACs, names each by its
// serial number (or its bus and address), and turns a chosen one into a
// LaserCubeUsbBackend. Scans open devices only on temporary handles.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dac/discovery/discoverer.hpp"
#include "dac/protocols/lasercube_usb/backend.hpp"
#include "dac/usb/libusb.hpp"

namespace quorvexia::dac::lasercube_usb {

struct LaserCubeUsbConnectData final : ConnectData {
  explicit LaserCubeUsbConnectData(std::unique_ptr<UsbDevice> device) : device(std::move(device)) {}
  std::unique_ptr<UsbDevice> device;
};

// The text of a USB string descriptor (length byte, type byte, UTF-16LE);
// none when its length is odd, below 2 or not the bytes received, or the
// text is not valid UTF-16.
std::optional<std::string> decode_string_descriptor(std::span<const std::uint8_t> received);

// The device's serial-number string in its first language; none when it has
// none or any step fails.
std::optional<std::string> read_serial_number(UsbDevice& device);

using LaserCubeLister = std::function<UsbResult<UsbDeviceList>()>;

class LaserCubeUsbDiscoverer final : public Discoverer {
 public:
  explicit LaserCubeUsbDiscoverer(LaserCubeLister lister, const Clock& clock = system_clock())
      : lister_(std::move(lister)), clock_(&clock) {}

  DacType dac_type() const override { return DacFamily::LaserCubeUsb; }
  std::string prefix() const override { return "lasercube-usb"; }
  std::vector<DiscoveredDevice> scan() override;
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override;

 private:
  LaserCubeLister lister_;
  const Clock* clock_;
};

// The built-in discoverer over a libusb context of its own; none when the
// context cannot be made.
std::unique_ptr<Discoverer> make_lasercube_usb_discoverer(
    UsbContextFactory make_context = make_libusb_context);

}  // namespace quorvexia::dac::lasercube_usb
