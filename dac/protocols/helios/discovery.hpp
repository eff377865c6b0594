// HeliosDiscoverer: finds Helios DACs on the USB bus, names each by the
// name stored in the device (or by its USB location), and turns a chosen
// one into a HeliosBackend. Scans run on the discovery thread and open
// devices only on temporary handles.
#pragma once

#include <memory>

#include "dac/discovery/discoverer.hpp"
#include "dac/protocols/helios/backend.hpp"
#include "dac/usb/libusb.hpp"

namespace quorvexia::dac::helios {

// The connect data of a discovered Helios: the idle device.
struct HeliosConnectData final : ConnectData {
  explicit HeliosConnectData(HeliosDac dac) : dac(std::move(dac)) {}
  HeliosDac dac;
};

class HeliosDiscoverer final : public Discoverer {
 public:
  // `lister` lists the devices on the discovery's own context.
  explicit HeliosDiscoverer(HeliosLister lister, const Clock& clock = system_clock(),
                            HeliosLister backend_lister = list_helios_devices_fresh);

  DacType dac_type() const override { return DacFamily::Helios; }
  std::string prefix() const override { return "helios"; }
  std::vector<DiscoveredDevice> scan() override;
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override;

 private:
  HeliosLister lister_;
  const Clock* clock_;
  HeliosLister backend_lister_;
};

// The built-in discoverer over a libusb context of its own; none when the
// context cannot be made (no USB in a sandbox).
std::unique_ptr<Discoverer> make_helios_discoverer(UsbContextFactory make_context = make_libusb_context);

}  // namespace quorvexia::dac::helios
