// The LaserCube USB protocol's error: a USB failure, a stream that never
// finished opening, or a reply the device should not have sent.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "dac/usb/error.hpp"

namespace quorvexia::dac::lasercube_usb {

struct LaserCubeUsbError {
  enum class Kind : std::uint8_t { Usb, DeviceNotOpened, InvalidResponse };
  Kind kind = Kind::Usb;
  UsbError usb = UsbError::Other;  // for Usb

  static LaserCubeUsbError from_usb(UsbError e) { return {Kind::Usb, e}; }
  static LaserCubeUsbError not_opened() { return {Kind::DeviceNotOpened, UsbError::Other}; }
  static LaserCubeUsbError invalid_response() { return {Kind::InvalidResponse, UsbError::Other}; }

  // "USB error: {}", "device is not opened", "invalid device response".
  std::string message() const;
  // A USB error of a disconnect kind, or a stream that is not opened: the
  // device is gone.
  bool means_lost_device() const {
    return kind == Kind::DeviceNotOpened || (kind == Kind::Usb && is_disconnect_kind(usb));
  }

  friend bool operator==(const LaserCubeUsbError&, const LaserCubeUsbError&) = default;
};

template <class T = void>
using LaserCubeUsbResult = std::expected<T, LaserCubeUsbError>;

}  // namespace quorvexia::dac::lasercube_usb
