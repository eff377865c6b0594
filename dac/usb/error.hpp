// UsbError: the outcome of a failed USB operation of the USB laser DAC
// drivers, one of fourteen kinds, with the kind's name (for debug lines) and
// its text (for messages).
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

namespace quorvexia::dac {

enum class UsbError : std::uint8_t {
  Io,
  InvalidParam,
  Access,
  NoDevice,
  NotFound,
  Busy,
  Timeout,
  Overflow,
  Pipe,
  Interrupted,
  NoMem,
  NotSupported,
  BadDescriptor,
  Other,
};

template <class T = void>
using UsbResult = std::expected<T, UsbError>;

// The kind of a negative libusb result code (-1 Io ... -12 NotSupported);
// any other code is Other.
UsbError usb_error_from_code(int code);

// "Io", "InvalidParam", ...
std::string_view usb_error_name(UsbError e);
// "Input/Output Error", "Access denied (insufficient permissions)", ...
std::string_view usb_error_text(UsbError e);

// Io, NoDevice and Pipe: the device has gone away.
inline bool is_disconnect_kind(UsbError e) {
  return e == UsbError::Io || e == UsbError::NoDevice || e == UsbError::Pipe;
}

// The udev hint shown when the operating system refuses a USB laser DAC:
// "{context}: USB access denied — this laser DAC needs a udev rule ...".
std::string usb_access_denied_text(std::string_view context);

}  // namespace quorvexia::dac
