#include "dac/protocols/lasercube_usb/error.hpp"

#include <fmt/format.h>

namespace quorvexia::dac::lasercube_usb {

std::string LaserCubeUsbError::message() const {
  switch (kind) {
    case Kind::Usb:
      return fmt::format("USB error: {}", usb_error_text(usb));
    case Kind::DeviceNotOpened:
      return "device is not opened";
    case Kind::InvalidResponse:
      return "invalid device response";
  }
  return {};
}

}  // namespace quorvexia::dac::lasercube_usb
