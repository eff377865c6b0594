#include "dac/usb/error.hpp"

#include <array>
#include <string>

#include <fmt/format.h>

namespace quorvexia::dac {

namespace {

struct UsbErrorRow {
  std::string_view name;
  std::string_view text;
};

constexpr std::array<UsbErrorRow, 14> kUsbErrors = {{
    {"Io", "Input/Output Error"},
    {"InvalidParam", "Invalid parameter"},
    {"Access", "Access denied (insufficient permissions)"},
    {"NoDevice", "No such device (it may have been disconnected)"},
    {"NotFound", "Entity not found"},
    {"Busy", "Resource busy"},
    {"Timeout", "Operation timed out"},
    {"Overflow", "Overflow"},
    {"Pipe", "Pipe error"},
    {"Interrupted", "System call interrupted (perhaps due to signal)"},
    {"NoMem", "Insufficient memory"},
    {"NotSupported", "Operation not supported or unimplemented on this platform"},
    {"BadDescriptor", "Malformed descriptor"},
    {"Other", "Other error"},
}};

}  // namespace

UsbError usb_error_from_code(int code) {
  // libusb numbers its errors -1 (Io) to -12 (NotSupported) in our order.
  if (code <= -1 && code >= -12) return static_cast<UsbError>(-code - 1);
  return UsbError::Other;
}

std::string_view usb_error_name(UsbError e) { return kUsbErrors[static_cast<std::size_t>(e)].name; }
std::string_view usb_error_text(UsbError e) { return kUsbErrors[static_cast<std::size_t>(e)].text; }

std::string usb_access_denied_text(std::string_view context) {
  return fmt::format(
      "{}: USB access denied — this laser DAC needs a udev rule granting the user access to the device "
      "node (then replug the device)",
      context);
}

}  // namespace quorvexia::dac
