// The libusb implementation of the USB interfaces: a shared libusb context,
// the listing of the devices with one vendor and product id, and (inside
// libusb.cpp) the device and handle types. libusb's own header stays in
// the .cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "dac/usb/endpoints.hpp"

namespace quorvexia::dac {

// A libusb context, ended when the last device, handle or owner lets go.
class LibusbContext;

// A new context; fails when libusb cannot start here (no USB in a sandbox).
UsbResult<std::shared_ptr<LibusbContext>> make_libusb_context();

// Makes the context of a built-in discoverer (tests hand in a failing one).
using UsbContextFactory = UsbResult<std::shared_ptr<LibusbContext>> (*)();

// What the listing does with a device whose descriptor cannot be read.
enum class UnreadableDescriptor : std::uint8_t { SkipDevice, FailListing };

// The devices with `vendor_id` and `product_id`, in libusb's order.
UsbResult<UsbDeviceList> list_libusb_devices(const std::shared_ptr<LibusbContext>& context,
                                             std::uint16_t vendor_id, std::uint16_t product_id,
                                             UnreadableDescriptor unreadable);

}  // namespace quorvexia::dac
