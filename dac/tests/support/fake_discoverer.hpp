// A scripted discoverer for tests: reports the devices a test lists and
// connects them as fake drivers sharing the test's driver logs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dac/discovery/discoverer.hpp"
#include "support/fake_driver.hpp"

namespace quorvexia::dac::testing {

struct FakeDevice {
  DiscoveredDeviceInfo info;
  std::shared_ptr<DriverLog> log;
  DacCapabilities caps;
  bool connected = false;  // whether connect hands the driver over connected
};

struct FakeConnectData : ConnectData {
  FakeDevice device;
};

struct DiscovererScript {
  std::vector<FakeDevice> devices;
  int scans = 0;
  std::vector<Instant> scan_times;
};

class FakeDiscoverer final : public Discoverer {
 public:
  FakeDiscoverer(DacType type, std::string prefix, std::shared_ptr<DiscovererScript> script,
                 const Clock& clock)
      : type_(std::move(type)), prefix_(std::move(prefix)), script_(std::move(script)), clock_(&clock) {}

  DacType dac_type() const override { return type_; }
  std::string prefix() const override { return prefix_; }
  std::vector<DiscoveredDevice> scan() override {
    ++script_->scans;
    script_->scan_times.push_back(clock_->now());
    std::vector<DiscoveredDevice> out;
    for (const FakeDevice& d : script_->devices) {
      auto data = std::make_unique<FakeConnectData>();
      data->device = d;
      DiscoveredDevice device = DiscoveredDevice::make(d.info, std::move(data));
      out.push_back(std::move(device));
    }
    return out;
  }
  Result<BackendKind> connect(std::unique_ptr<ConnectData> data) override {
    auto* mine = dynamic_cast<FakeConnectData*>(data.get());
    if (!mine) return fail(misrouted_connect_data(routing_label(type_.family()).value_or("Custom")));
    const FakeDevice& d = mine->device;
    {
      std::lock_guard lock(d.log->mutex);
      d.log->connected = d.connected;
    }
    if (d.caps.output_model == OutputModel::UsbFrameSwap) {
      return BackendKind::frame_swap(std::make_unique<FakeFrameDriver>(d.log, type_, d.caps, *clock_));
    }
    return BackendKind::fifo(std::make_unique<FakeFifoDriver>(d.log, type_, d.caps, *clock_));
  }

 private:
  DacType type_;
  std::string prefix_;
  std::shared_ptr<DiscovererScript> script_;
  const Clock* clock_;
};

inline FakeDevice fake_device(DacType type, std::string id, std::shared_ptr<DriverLog> log,
                              std::optional<DacCapabilities> caps = std::nullopt) {
  FakeDevice d{DiscoveredDeviceInfo::make(type, id, "Fake " + id), std::move(log), {}, false};
  d.caps = caps.value_or(caps_for_dac_type(type));
  return d;
}

}  // namespace quorvexia::dac::testing
