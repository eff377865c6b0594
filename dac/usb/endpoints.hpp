// The USB interfaces the USB laser DAC drivers are written against, so that
// they run over a libusb device or over a test's stand-in without hardware:
//   UsbEndpoints     transfers on numbered endpoints of an open device;
//   UsbDeviceHandle  an open device: endpoints plus claims, alternate
//                    settings and control requests;
//   UsbDevice        a listed device: where it sits on the bus, its
//                    descriptor, and opening it.
// An object of each is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dac/time/clock.hpp"
#include "dac/usb/error.hpp"

namespace quorvexia::dac {

// Bit 7 of an endpoint address: set for IN (device to host).
inline bool is_in_endpoint(std::uint8_t endpoint) { return (endpoint & 0x80) != 0; }

// A time-out as libusb takes it: whole milliseconds, fractions dropped
// (1.9999 ms is 1 ms); 0 means no limit.
unsigned usb_timeout_ms(Duration timeout);

class UsbEndpoints {
 public:
  virtual ~UsbEndpoints() = default;

  // Bytes taken by the device. A bulk transfer that times out (or is
  // interrupted) after part of the data went through counts as a success
  // with that part; an interrupt transfer only when interrupted.
  virtual UsbResult<std::size_t> write_bulk(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                            Duration timeout) = 0;
  virtual UsbResult<std::size_t> read_bulk(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                                           Duration timeout) = 0;
  virtual UsbResult<std::size_t> write_interrupt(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                                 Duration timeout) = 0;
  virtual UsbResult<std::size_t> read_interrupt(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                                                Duration timeout) = 0;
  virtual UsbResult<> clear_halt(std::uint8_t endpoint) = 0;
  // Releases a claimed interface; closing the device then leaves it alone.
  virtual UsbResult<> release_interface(int interface_number) = 0;

  // The device was seen gone: forget it without closing it, so that
  // destroying this object afterwards releases nothing on the device.
  virtual void leave_open() {}
};

class UsbDeviceHandle : public UsbEndpoints {
 public:
  virtual UsbResult<> claim_interface(int interface_number) = 0;
  virtual UsbResult<> set_alt_setting(int interface_number, int alt_setting) = 0;
  // A control transfer from the device (bit 7 of `request_type` set):
  // bytes received into `buffer`.
  virtual UsbResult<std::size_t> control_in(std::uint8_t request_type, std::uint8_t request,
                                            std::uint16_t value, std::uint16_t index,
                                            std::span<std::uint8_t> buffer, Duration timeout) = 0;
};

struct UsbDeviceDescriptor {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint8_t serial_number_index = 0;  // 0: no serial-number string
};

class UsbDevice {
 public:
  virtual ~UsbDevice() = default;
  virtual std::uint8_t bus_number() const = 0;
  virtual std::uint8_t address() const = 0;
  // The port path from the root down; empty when unknown.
  virtual std::vector<std::uint8_t> port_numbers() const = 0;
  virtual UsbResult<UsbDeviceDescriptor> descriptor() const = 0;
  // A fresh handle on the device (nothing claimed yet).
  virtual UsbResult<std::unique_ptr<UsbDeviceHandle>> open() = 0;
};

using UsbDeviceList = std::vector<std::unique_ptr<UsbDevice>>;

// Opens `device`, claims `interfaces` in order and sets `alt_interface` to
// `alt_setting`; the first failure closes the handle and is returned.
UsbResult<std::unique_ptr<UsbDeviceHandle>> open_and_claim(UsbDevice& device, std::span<const int> interfaces,
                                                           int alt_interface, int alt_setting);

}  // namespace quorvexia::dac
