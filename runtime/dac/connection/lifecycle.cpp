// Lifecycle jobs, the start and stop tasks, and the retirement thread.
#include "runtime/dac/connection/lifecycle.hpp"

#include <chrono>
#include <system_error>

#include "dac/discovery/dac_discovery.hpp"
#include "dac/presentation/frame_session.hpp"
#include "dac/presentation/session_config.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"
#include "runtime/dac/connection/safety.hpp"
#include "runtime/dac/submission.hpp"

namespace quorvexia::runtime::dac {

namespace {

const engine::log::Logger& lifecycle_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::connection::lifecycle");
  return logger;
}

constexpr std::size_t kRetirementQueue = 32;

bool is_permission(const quorvexia::dac::Error& e) {
  return std::holds_alternative<quorvexia::dac::Error::PermissionDenied>(e.kind);
}

std::string millis(std::chrono::steady_clock::duration d) {
  return fmt::format("{:.3}ms", std::chrono::duration<double, std::milli>(d).count());
}

LifecycleResult run_start(StartRequest request, const std::atomic<bool>& cancel) {
  using clock = std::chrono::steady_clock;
  const auto& log = lifecycle_logger();
  if (cancel.load(std::memory_order_acquire)) return Stopped{};
  log.info("[DAC Session] Opening '{}'", request.dac_id);
  const auto open_started = clock::now();
  auto opened = [&]() -> quorvexia::dac::Result<quorvexia::dac::Dac> {
    quorvexia::dac::DacDiscovery discovery = request.discovery_factory();
    return discovery.open_by_id(request.dac_id);
  }();
  auto finish = [&](LifecycleResult result) -> LifecycleResult {
    if (!cancel.load(std::memory_order_acquire)) return result;
    if (auto* started = std::get_if<Started>(&result)) stop_entry(std::move(started->entry));
    return Stopped{};
  };
  if (!opened) {
    log.warn("[DAC Session] Failed to open '{}': {}", request.dac_id, opened.error().message());
    return finish(Failed{opened.error().message(), is_permission(opened.error())});
  }
  const auto open_time = clock::now() - open_started;
  quorvexia::dac::Dac dac = std::move(*opened);
  if (!dac.reconnect_target) dac.reconnect_target = quorvexia::dac::ReconnectTarget{dac.info.id, {}};
  dac.reconnect_target->discovery_factory = request.discovery_factory;

  std::optional<std::string> emulation;
  if (request.virtual_dacs && dac.info.dac_type == virtual_dac_type()) {
    emulation = std::string(emulation_name(request.virtual_dacs->emulation));
  }

  DacEntry::Cells cells;
  cells.session_error = std::make_shared<SessionErrorCell>();
  cells.travel = make_travel_cell();
  auto park = std::make_shared<ParkPositionCell>(std::pair{request.params.park_x, request.params.park_y});
  auto gate_cell = std::make_shared<GateCell>();

  std::optional<ObserverTap> tap;
  if (emulation) {
    auto rings = std::make_shared<CaptureRings>();
    cells.observer = OutputObserver::capturing(*emulation, rings);
    tap.emplace(cells.observer, rings);
  } else {
    cells.observer = std::make_shared<OutputObserver>();
  }

  SafetyFilterSettings filter_settings{request.dac_id, request.motion_limits, park,
                                       std::move(tap), request.heartbeat,     gate_cell};
  quorvexia::dac::ReconnectConfig reconnect;
  reconnect.backoff = std::chrono::seconds(1);
  reconnect.on_disconnect = [id = request.dac_id, error_cell = cells.session_error,
                             gate_cell](const quorvexia::dac::Error& error) {
    const std::string text = error.message();
    if (!error_cell->abandoned()) error_cell->set(text);
    if (!gate_cell->abandoned()) {
      auto gate = gate_cell->lock();
      if (*gate) (*gate)->disarm(DisarmReason::DacDisconnected);
    }
    lifecycle_logger().warn("[DAC Session] '{}' disconnected: {}", id, text);
  };
  reconnect.on_reconnect = [id = request.dac_id,
                            error_cell = cells.session_error](const quorvexia::dac::DacInfo& info) {
    lifecycle_logger().info("[DAC Session] '{}' reconnected (name: {})", id, info.name);
    if (!error_cell->abandoned()) error_cell->set(std::nullopt);
  };

  auto config = quorvexia::dac::FrameSessionConfig::make(request.params.pps)
                    .with_transition_fn(transition_fn_for_session(cells.travel))
                    .with_output_filter(std::make_unique<QuorvexiaOutputFilter>(std::move(filter_settings)))
                    .with_reconnect(std::move(reconnect));
  config.color_delay = request.params.color_delay;
  // A disarmed session rests dark at the park position, not at the centre.
  config.idle_position = quorvexia::dac::IdlePark{request.params.park_x, request.params.park_y};

  const auto session_started = clock::now();
  auto session = std::move(dac).start_frame_session(std::move(config));
  if (!session) {
    log.warn("[DAC Session] Failed to start '{}': {}", request.dac_id, session.error().message());
    return finish(Failed{session.error().message(), is_permission(session.error())});
  }
  log.info("[DAC Session] '{}' ready (open={}, session={}, name='{}', kind={})", request.dac_id,
           millis(open_time), millis(clock::now() - session_started), session->info.name,
           session->info.dac_type.debug_string());
  DacEntry entry(std::move(*session), request.params, std::move(cells));
  entry.park_position = park;
  // A fresh gate is disarmed: every new session starts dark.
  entry.arming_gate.apply_metadata();
  if (!gate_cell->abandoned()) *gate_cell->lock() = entry.arming_gate;
  return finish(Started{std::move(entry)});
}

}  // namespace

void stop_entry(DacEntry entry) {
  const auto& log = lifecycle_logger();
  submit_park_frame(entry);
  (void)entry.session.control.disarm();
  (void)entry.session.control.stop();
  log.info("[DAC Session] Stop requested '{}'", entry.info.id);
  (void)entry.session.join();
  log.info("[DAC Session] Stopped '{}'", entry.info.id);
}

LifecycleResult run_intent(LifecycleIntent intent, const std::atomic<bool>& cancel) {
  if (auto* stop = std::get_if<StopIntent>(&intent)) {
    stop_entry(std::move(stop->entry));
    return Stopped{};
  }
  return run_start(std::move(std::get<StartIntent>(intent).request), cancel);
}

LifecycleJob::LifecycleJob(LifecycleIntent intent)
    : LifecycleJob(std::move(intent), engine::make_channel<LifecycleResult>(1)) {}

LifecycleJob::LifecycleJob(LifecycleIntent intent, ResultChannel channel)
    : results_(std::move(channel.second)),
      result_sender_(std::move(channel.first)),
      cancel_(std::make_shared<std::atomic<bool>>(false)),
      intent_(std::make_shared<IntentCell>(std::optional<LifecycleIntent>(std::move(intent)))) {}

LifecycleJob::LifecycleJob(LifecycleJob&&) noexcept = default;
LifecycleJob& LifecycleJob::operator=(LifecycleJob&&) noexcept = default;
LifecycleJob::~LifecycleJob() = default;

LifecycleJob LifecycleJob::make(LifecycleIntent intent) {
  LifecycleJob job(std::move(intent));
  job.launch();
  return job;
}

LifecycleJob LifecycleJob::stop(DacEntry entry) {
  submit_park_frame(entry);
  (void)entry.session.control.disarm();
  (void)entry.session.control.stop();
  return make(StopIntent{std::move(entry)});
}

void LifecycleJob::launch() {
  if (!result_sender_) return;
  try {
    std::jthread thread = engine::spawn_named("dac-lifecycle", [sender = *result_sender_, cancel = cancel_,
                                                                intent = intent_](std::stop_token) mutable {
      std::optional<LifecycleIntent> task;
      {
        auto cell = intent->lock();
        task.swap(*cell);
      }
      LifecycleResult result = task ? run_intent(std::move(*task), *cancel) : LifecycleResult{Stopped{}};
      auto sent = sender.try_send(std::move(result));
      // Nobody will take it: an opened device is never left running.
      if (!sent) {
        if (auto* started = std::get_if<Started>(&sent.error().value)) stop_entry(std::move(started->entry));
      }
    });
    thread.detach();
  } catch (const std::system_error& e) {
    launch_error_ = fmt::format("DAC lifecycle worker could not start: {}; retrying", e.what());
    return;
  }
  result_sender_.reset();
  launch_error_.reset();
}

std::optional<LifecycleResult> LifecycleJob::try_result() {
  auto result = results_.try_receive();
  if (result) return std::move(*result);
  if (result.error() == engine::RecvError::Disconnected) return LifecycleResult{Stopped{}};
  return std::nullopt;
}

void LifecycleJob::retire() {
  set_cancel();
  if (result_sender_) {
    std::optional<LifecycleIntent> task;
    {
      auto cell = intent_->lock();
      task.swap(*cell);
    }
    if (task) (void)run_intent(std::move(*task), *cancel_);
    return;
  }
  auto result = results_.receive();
  if (result) {
    if (auto* started = std::get_if<Started>(&*result)) stop_entry(std::move(started->entry));
  }
}

std::optional<RetirementWorker> RetirementWorker::start() {
  auto [sender, receiver] = engine::make_channel<LifecycleJob>(kRetirementQueue);
  auto pending = std::make_shared<RetirementPending>();
  try {
    std::jthread thread =
        engine::spawn_named("dac-retirement", [jobs = std::move(receiver), pending](std::stop_token) mutable {
          while (auto job = jobs.receive()) {
            job->retire();
            { auto dropped = std::move(*job); }
            {
              std::lock_guard lock(pending->mutex);
              --pending->count;
            }
            pending->changed.notify_all();
          }
        });
    thread.detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return RetirementWorker{std::move(sender), std::move(pending)};
}

}  // namespace quorvexia::runtime::dac
