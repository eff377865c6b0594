// The discovery thread and the registry builder.
#include "runtime/dac/discovery_worker.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"
#include "runtime/dac/dac_entry.hpp"

namespace quorvexia::runtime::dac {

namespace {

const engine::log::Logger& discovery_worker_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::discovery_worker");
  return logger;
}

constexpr int kPauseSteps = 30;
// Room for more than one list, so a test can leave several waiting.
constexpr std::size_t kHandFedLists = 4;
constexpr auto kPauseStep = std::chrono::milliseconds(100);

std::string virtual_text(const std::optional<VirtualDacConfig>& config) {
  return config ? fmt::format("Some({})", config->debug_string()) : std::string("None");
}

void discovery_loop(DacDiscoveryWorker::Settings settings, engine::Sender<DeviceList> results,
                    engine::Receiver<ConfigureDiscovery> commands,
                    std::shared_ptr<std::atomic<bool>> running) {
  const auto& log = discovery_worker_logger();
  log.info("[DAC Discovery] Background thread started");
  auto discovery = settings.builder(settings.enabled_types, settings.virtual_dacs);
  while (running->load(std::memory_order_acquire)) {
    while (auto message = commands.try_receive()) {
      log.info("[DAC Discovery] Rebuilding discovery with enabled types: {}, virtual DACs: {}",
               message->enabled_types.debug_string(), virtual_text(message->virtual_dacs));
      discovery = settings.builder(message->enabled_types, message->virtual_dacs);
    }
    DeviceList devices = discovery.scan();
    log.debug("[DAC Discovery] Scan complete: {} device(s) found", devices.size());
    std::vector<telemetry::DiscoveredDacKind> seen;
    seen.reserve(devices.size());
    for (const auto& device : devices) {
      log.debug("[DAC Discovery]   scanned device: stable_id='{}' name='{}' kind={}", device.info.stable_id,
                device.info.name, device.info.dac_type.debug_string());
      seen.push_back({device.info.stable_id, std::string(dac_kind_name(device.info.dac_type))});
    }
    if (settings.analytics) settings.analytics->track_discovered_dacs(seen);
    (void)results.try_send(std::move(devices));
    for (int step = 0; step < kPauseSteps && running->load(std::memory_order_acquire); ++step) {
      std::this_thread::sleep_for(kPauseStep);
    }
  }
  log.info("[DAC Discovery] Background thread stopped");
}

}  // namespace

quorvexia::dac::DacDiscovery build_dac_discovery(const quorvexia::dac::EnabledDacTypes& enabled,
                                                 const std::optional<VirtualDacConfig>& virtual_dacs) {
  const bool virtual_enabled = enabled.is_enabled(virtual_dac_type());
  quorvexia::dac::DacDiscovery discovery(enabled);
  if (virtual_dacs && virtual_enabled)
    discovery.register_discoverer(std::make_unique<VirtualDiscoverer>(*virtual_dacs));
  return discovery;
}

DacDiscoveryWorker::DacDiscoveryWorker(engine::Receiver<DeviceList> results,
                                       engine::Sender<ConfigureDiscovery> commands,
                                       std::shared_ptr<std::atomic<bool>> running)
    : results_(std::move(results)), commands_(std::move(commands)), running_(std::move(running)) {}

DacDiscoveryWorker& DacDiscoveryWorker::operator=(DacDiscoveryWorker&& other) noexcept {
  if (this != &other) {
    stop();
    results_ = std::move(other.results_);
    commands_ = std::move(other.commands_);
    running_ = std::move(other.running_);
  }
  return *this;
}

DacDiscoveryWorker::~DacDiscoveryWorker() { stop(); }

void DacDiscoveryWorker::stop() {
  if (running_) running_->store(false, std::memory_order_release);
}

std::optional<DacDiscoveryWorker> DacDiscoveryWorker::start(Settings settings) {
  auto [result_sender, result_receiver] = engine::make_channel<DeviceList>(1);
  auto [command_sender, command_receiver] = engine::make_channel<ConfigureDiscovery>();
  auto running = std::make_shared<std::atomic<bool>>(true);
  try {
    std::jthread thread = engine::spawn_named(
        "dac-discovery", [settings = std::move(settings), results = std::move(result_sender),
                          commands = std::move(command_receiver), running](std::stop_token) mutable {
          discovery_loop(std::move(settings), std::move(results), std::move(commands), std::move(running));
        });
    thread.detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return DacDiscoveryWorker(std::move(result_receiver), std::move(command_sender), std::move(running));
}

std::pair<DacDiscoveryWorker, engine::Sender<DeviceList>> DacDiscoveryWorker::fed_by_hand() {
  auto [result_sender, result_receiver] = engine::make_channel<DeviceList>(kHandFedLists);
  auto [command_sender, command_receiver] = engine::make_channel<ConfigureDiscovery>();
  (void)command_receiver;
  return {DacDiscoveryWorker(std::move(result_receiver), std::move(command_sender),
                             std::make_shared<std::atomic<bool>>(true)),
          std::move(result_sender)};
}

void DacDiscoveryWorker::configure(quorvexia::dac::EnabledDacTypes enabled,
                                   std::optional<VirtualDacConfig> virtual_dacs) {
  (void)commands_.send(ConfigureDiscovery{std::move(enabled), std::move(virtual_dacs)});
}

}  // namespace quorvexia::runtime::dac
