#include "dac/protocols/helios/discovery.hpp"

#include <fmt/format.h>

namespace quorvexia::dac::helios {

namespace {

std::string_view trim_blanks(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

HeliosDiscoverer::HeliosDiscoverer(HeliosLister lister, const Clock& clock, HeliosLister backend_lister)
    : lister_(std::move(lister)), clock_(&clock), backend_lister_(std::move(backend_lister)) {}

std::vector<DiscoveredDevice> HeliosDiscoverer::scan() {
  std::vector<DiscoveredDevice> found;
  auto listed = lister_();
  if (!listed) return found;
  for (auto& device : *listed) {
    const std::string location = format_usb_location(*device);
    std::string name;
    if (auto read = read_device_name(*device, *clock_)) name = std::string(trim_blanks(*read));
    const std::string slug = slugify_device_id(name);
    const std::string usb_id = fmt::format("helios:usb:{}", location);
    DiscoveredDeviceInfo info;
    if (!slug.empty()) {
      info = DiscoveredDeviceInfo::make(DacFamily::Helios, fmt::format("helios:{}", slug),
                                        fmt::format("Helios DAC {} ({})", name, location));
      info.hardware_name = name;
      info.alias_ids.push_back(usb_id);
    } else {
      info = DiscoveredDeviceInfo::make(DacFamily::Helios, usb_id, fmt::format("Helios DAC ({})", location));
    }
    info.usb_location = location;
    found.push_back(DiscoveredDevice::make(
        std::move(info), std::make_unique<HeliosConnectData>(HeliosDac::idle(std::move(device)))));
  }
  return found;
}

Result<BackendKind> HeliosDiscoverer::connect(std::unique_ptr<ConnectData> data) {
  auto* mine = dynamic_cast<HeliosConnectData*>(data.get());
  if (!mine) {
    return fail(Error::invalid_config(
        "internal: connect data for Helios: routed to wrong discoverer (registry invariant violation)"));
  }
  return BackendKind::frame_swap(HeliosBackend::from_dac(std::move(mine->dac), *clock_, backend_lister_));
}

std::unique_ptr<Discoverer> make_helios_discoverer(UsbContextFactory make_context) {
  auto context = make_context();
  if (!context) return nullptr;
  return std::make_unique<HeliosDiscoverer>([context = *context] {
    return list_libusb_devices(context, kVendorId, kProductId, UnreadableDescriptor::SkipDevice);
  });
}

}  // namespace quorvexia::dac::helios
