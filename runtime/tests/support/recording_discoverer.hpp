// A discoverer of "fake:" devices whose connect can be held back or made to
// fail, over a FIFO backend that records its life.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dac/backend/backend_kind.hpp"
#include "dac/discovery/dac_discovery.hpp"
#include "dac/discovery/discovered_device.hpp"
#include "dac/discovery/discoverer.hpp"
#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::runtime::testing {

struct DeviceRecord {
  std::atomic<int> connects{0};
  std::atomic<int> stops{0};
  std::atomic<int> disconnects{0};
  std::atomic<int> opens{0};  // connect calls of the discoverer
  std::atomic<std::uint64_t> points{0};
  // While held, connect waits.
  std::mutex mutex;
  std::condition_variable released;
  bool held = false;
  std::optional<quorvexia::dac::Error> fail_with;

  void hold() {
    std::lock_guard lock(mutex);
    held = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      held = false;
    }
    released.notify_all();
  }
  bool live() const { return connects.load() > disconnects.load(); }
};

class RecordingFifo final : public quorvexia::dac::FifoBackend {
 public:
  explicit RecordingFifo(std::shared_ptr<DeviceRecord> record) : record_(std::move(record)) {}
  quorvexia::dac::DacType dac_type() const override { return quorvexia::dac::DacType::custom("Fake"); }
  const quorvexia::dac::DacCapabilities& caps() const override { return caps_; }
  quorvexia::dac::Result<> connect() override {
    ++record_->connects;
    connected_ = true;
    return {};
  }
  quorvexia::dac::Result<> disconnect() override {
    if (connected_) ++record_->disconnects;
    connected_ = false;
    return {};
  }
  bool is_connected() const override { return connected_; }
  quorvexia::dac::Result<> stop() override {
    ++record_->stops;
    return {};
  }
  quorvexia::dac::Result<> set_shutter(bool) override { return {}; }
  quorvexia::dac::Result<quorvexia::dac::WriteOutcome> try_write_points(
      std::uint32_t, std::span<const engine::LaserPoint> points) override {
    record_->points += points.size();
    return quorvexia::dac::WriteOutcome::Written;
  }
  const quorvexia::dac::BufferEstimator* estimator() const override { return nullptr; }

 private:
  std::shared_ptr<DeviceRecord> record_;
  quorvexia::dac::DacCapabilities caps_{4096, 1, 100000, quorvexia::dac::OutputModel::UdpTimed};
  bool connected_ = false;
};

class RecordingDiscoverer final : public quorvexia::dac::Discoverer {
 public:
  RecordingDiscoverer(std::vector<std::string> ids, std::shared_ptr<DeviceRecord> record)
      : ids_(std::move(ids)), record_(std::move(record)) {}
  quorvexia::dac::DacType dac_type() const override { return quorvexia::dac::DacType::custom("Fake"); }
  std::string prefix() const override { return "fake"; }
  std::vector<quorvexia::dac::DiscoveredDevice> scan() override {
    std::vector<quorvexia::dac::DiscoveredDevice> devices;
    for (const auto& id : ids_) {
      auto info = quorvexia::dac::DiscoveredDeviceInfo::make(dac_type(), id, "Fake " + id);
      devices.push_back(quorvexia::dac::DiscoveredDevice::make(
          std::move(info), std::make_unique<quorvexia::dac::ConnectData>()));
    }
    return devices;
  }
  quorvexia::dac::Result<quorvexia::dac::BackendKind> connect(
      std::unique_ptr<quorvexia::dac::ConnectData>) override {
    ++record_->opens;
    {
      std::unique_lock lock(record_->mutex);
      record_->released.wait(lock, [&] { return !record_->held; });
      if (record_->fail_with) return std::unexpected(*record_->fail_with);
    }
    return quorvexia::dac::BackendKind::fifo(std::make_unique<RecordingFifo>(record_));
  }

 private:
  std::vector<std::string> ids_;
  std::shared_ptr<DeviceRecord> record_;
};

// A registry holding only the recording discoverer.
inline quorvexia::dac::DiscoveryFactory recording_factory(std::vector<std::string> ids,
                                                          std::shared_ptr<DeviceRecord> record) {
  return [ids = std::move(ids), record = std::move(record)] {
    quorvexia::dac::DacDiscovery discovery(quorvexia::dac::EnabledDacTypes::none());
    discovery.register_discoverer(std::make_unique<RecordingDiscoverer>(ids, record));
    return discovery;
  };
}

}  // namespace quorvexia::runtime::testing
