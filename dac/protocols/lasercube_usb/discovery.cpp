#include "dac/protocols/lasercube_usb/discovery.hpp"

#include <array>

#include <fmt/format.h>

#include "engine/util/utf8.hpp"

namespace quorvexia::dac::lasercube_usb {

using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t kStandardIn = 0x80;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint16_t kStringDescriptor = 0x0300;

bool valid_descriptor_length(std::span<const std::uint8_t> received) {
  if (received.empty()) return false;
  const std::size_t length = received[0];
  return length % 2 == 0 && length >= 2 && length == received.size();
}

}  // namespace

std::optional<std::string> decode_string_descriptor(std::span<const std::uint8_t> received) {
  if (!valid_descriptor_length(received)) return std::nullopt;
  std::string text;
  for (std::size_t i = 2; i + 1 < received.size(); i += 2) {
    char32_t unit = received[i] | (received[i + 1] << 8);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;  // a low surrogate without a high one
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= received.size()) return std::nullopt;
      const char32_t low = received[i + 2] | (received[i + 3] << 8);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    engine::append_utf8(text, unit);
  }
  return text;
}

std::optional<std::string> read_serial_number(UsbDevice& device) {
  auto descriptor = device.descriptor();
  if (!descriptor || descriptor->serial_number_index == 0) return std::nullopt;
  auto handle = device.open();
  if (!handle) return std::nullopt;
  std::array<std::uint8_t, 255> buffer{};
  auto langs = (*handle)->control_in(kStandardIn, kGetDescriptor, kStringDescriptor, 0, buffer, 1000ms);
  if (!langs || !valid_descriptor_length(std::span(buffer.data(), *langs)) || *langs < 4) return std::nullopt;
  const std::uint16_t language = static_cast<std::uint16_t>(buffer[2] | (buffer[3] << 8));
  buffer.fill(0);
  auto serial =
      (*handle)->control_in(kStandardIn, kGetDescriptor,
                            static_cast<std::uint16_t>(kStringDescriptor | descriptor->serial_number_index),
                            language, buffer, 1000ms);
  if (!serial) return std::nullopt;
  return decode_string_descriptor(std::span(buffer.data(), *serial));
}

std::vector<DiscoveredDevice> LaserCubeUsbDiscoverer::scan() {
  std::vector<DiscoveredDevice> found;
  auto listed = lister_();
  if (!listed) return found;
  for (auto& device : *listed) {
    const std::string location = fmt::format("{}:{}", device->bus_number(), device->address());
    const std::optional<std::string> serial = read_serial_number(*device);
    DiscoveredDeviceInfo info;
    // An empty serial names nothing; such a device goes by its location.
    if (serial && !serial->empty()) {
      info = DiscoveredDeviceInfo::make(DacFamily::LaserCubeUsb, fmt::format("lasercube-usb:{}", *serial),
                                        *serial);
      info.hardware_name = *serial;
    } else {
      info = DiscoveredDeviceInfo::make(DacFamily::LaserCubeUsb, fmt::format("lasercube-usb:{}", location),
                                        location);
    }
    info.usb_location = location;
    found.push_back(DiscoveredDevice::make(std::move(info),
                                           std::make_unique<LaserCubeUsbConnectData>(std::move(device))));
  }
  return found;
}

Result<BackendKind> LaserCubeUsbDiscoverer::connect(std::unique_ptr<ConnectData> data) {
  auto* mine = dynamic_cast<LaserCubeUsbConnectData*>(data.get());
  if (!mine) {
    return fail(
        Error::invalid_config("internal: connect data for LaserCube USB: routed to wrong discoverer "
                              "(registry invariant violation)"));
  }
  return BackendKind::fifo(std::make_unique<LaserCubeUsbBackend>(std::move(mine->device), *clock_));
}

std::unique_ptr<Discoverer> make_lasercube_usb_discoverer(UsbContextFactory make_context) {
  auto context = make_context();
  if (!context) return nullptr;
  return std::make_unique<LaserCubeUsbDiscoverer>([context = *context] {
    return list_libusb_devices(context, kVendorId, kProductId, UnreadableDescriptor::FailListing);
  });
}

}  // namespace quorvexia::dac::lasercube_usb
