// Fakes of the services the show thread plugs in: DACs that record what was
// done to them, a tick that counts (and can fail or hang), crash reports and
// an audio scan the test answers by hand; and a pipeline built on them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/dac/arming_gate.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "support/manual_clock.hpp"

namespace quorvexia::runtime::testing {

struct FakeDacs final : ShowDacs {
  struct Log {
    std::vector<std::string> calls;
    std::vector<DacState> states;
    std::vector<dac::DacArmingState> arming;
    std::shared_ptr<const std::unordered_map<std::string, std::shared_ptr<dac::OutputObserver>>> observers;
    int state_reads = 0;
    std::atomic<bool> shut_down{false};  // set last, when the show thread tears down
  };
  explicit FakeDacs(std::shared_ptr<Log> log) : log(std::move(log)) {}
  void update() override { log->calls.push_back("update"); }
  void park_and_disarm_all(pipeline::DisarmReason reason) override {
    for (const auto& d : log->states) {
      log->calls.push_back("park " + d.device.stable_id);
      log->calls.push_back("disarm " + d.device.stable_id + " " +
                           std::string(pipeline::disarm_reason_text(reason)));
    }
  }
  bool shutdown_and_wait(std::chrono::nanoseconds) override {
    log->calls.push_back("shutdown");
    log->shut_down = true;
    return true;
  }
  std::vector<DacState> dac_states() override {
    ++log->state_reads;
    return log->states;
  }
  std::vector<dac::DacArmingState> arming_states() override { return log->arming; }
  std::shared_ptr<const std::unordered_map<std::string, std::shared_ptr<dac::OutputObserver>>> observers()
      override {
    return log->observers;
  }
  bool arm_dac(std::string_view name) override {
    log->calls.push_back("arm " + std::string(name));
    return true;
  }
  void park_and_disarm(std::string_view name, pipeline::DisarmReason reason) override {
    for (const auto& d : log->states) {
      if (d.device.stable_id != name) continue;
      log->calls.push_back("park " + d.device.stable_id);
      log->calls.push_back("disarm " + d.device.stable_id + " " +
                           std::string(pipeline::disarm_reason_text(reason)));
    }
  }
  bool is_connected_by_name(std::string_view name) override {
    for (const auto& d : log->states) {
      if (d.device.stable_id == name) return d.connected;
    }
    return false;
  }
  void stop_output(std::string_view name) override { log->calls.push_back("stop " + std::string(name)); }
  std::vector<dac::DacDevice> devices() override {
    std::vector<dac::DacDevice> out;
    for (const auto& d : log->states) out.push_back(d.device);
    return out;
  }
  std::shared_ptr<Log> log;
};

struct FakeTick final : ShowTick {
  enum class Failure { None, Standard, Unknown, Hang };
  struct Control {
    std::atomic<int> ticks{0};
    std::atomic<Failure> failure{Failure::None};
    std::atomic<bool> release{false};
  };
  explicit FakeTick(std::shared_ptr<Control> control) : control(std::move(control)) {}
  void tick_at(Pipeline&, ::quorvexia::dac::Instant) override {
    ++control->ticks;
    switch (control->failure.load()) {
      case Failure::Standard:
        throw std::runtime_error("render exploded");
      case Failure::Unknown:
        throw 42;
      case Failure::Hang:
        while (!control->release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        break;
      case Failure::None:
        break;
    }
  }
  std::shared_ptr<Control> control;
};

struct FakePanicReports final : PanicReports {
  void report_exception(std::string_view kind, std::string_view message) override {
    std::lock_guard lock(mutex);
    reports.emplace_back(std::string(kind) + ": " + std::string(message));
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    return reports;
  }
  std::mutex mutex;
  std::vector<std::string> reports;
};

struct ManualAudioScanner final : AudioDeviceScanner {
  engine::Receiver<std::vector<std::string>> scan_input_devices() override {
    auto [tx, rx] = engine::make_channel<std::vector<std::string>>(1);
    senders.push_back(std::move(tx));
    return rx;
  }
  std::vector<engine::Sender<std::vector<std::string>>> senders;
};

// A pipeline on fakes and a manual clock.
struct PipelineRig {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<FakeDacs::Log> dacs = std::make_shared<FakeDacs::Log>();
  std::shared_ptr<FakeTick::Control> tick = std::make_shared<FakeTick::Control>();
  std::shared_ptr<FakePanicReports> reports = std::make_shared<FakePanicReports>();
  std::shared_ptr<ManualAudioScanner> scanner = std::make_shared<ManualAudioScanner>();

  PipelineServices services(std::shared_ptr<CommandHandlers> handlers = nullptr) {
    PipelineServices s;
    s.dacs = std::make_unique<FakeDacs>(dacs);
    s.tick = std::make_unique<FakeTick>(tick);
    s.handlers = std::move(handlers);
    s.panic_reports = reports;
    s.audio_scanner = scanner;
    s.clock = clock.get();
    s.heartbeat = std::make_shared<dac::ShowHeartbeat>(*clock);
    return s;
  }
  std::unique_ptr<Pipeline> build(PipelineConfig config = {},
                                  std::shared_ptr<CommandHandlers> handlers = nullptr) {
    return Pipeline::with_services(std::move(config), services(std::move(handlers)));
  }
};

inline engine::clip::Clip clip_at(std::uint64_t id, std::uint64_t row, std::uint64_t column) {
  auto clip = engine::clip::Clip::make_default();
  engine::clip::Clip c = std::move(*clip);
  c.id = id;
  c.row = row;
  c.column = column;
  return c;
}

}  // namespace quorvexia::runtime::testing
