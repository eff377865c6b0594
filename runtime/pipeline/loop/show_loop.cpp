// The show loop: commands between ticks, at most 64 or about 1 ms of them
// per pass, one tick per frame period, then a state offered to the GUI
// without waiting. The heartbeat is stamped on every pass, so a loop that
// stops passing (a hang) trips every DAC's watchdog.
#include <chrono>
#include <cstdlib>

#include "engine/util/log.hpp"
#include "runtime/pipeline/handlers/audio_clips.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/history.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& lifecycle_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::lifecycle");
  return logger;
}

constexpr std::uint64_t kDrainLimit = 64;
constexpr auto kDrainBudget = std::chrono::milliseconds(1);
constexpr auto kSlowPass = std::chrono::milliseconds(5);

std::uint64_t whole_micros(::quorvexia::dac::Duration d) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

}  // namespace

void Pipeline::run(LoopIo io) {
  lifecycle_log().info("Pipeline started, entering main loop");
  while (run_pass(io)) {
  }
}

bool Pipeline::run_pass(LoopIo& io) {
  using ::quorvexia::dac::Duration;
  // Fetched on every pass so that its one-time registration (which
  // allocates and locks) happens on the first pass, not on the first slow one.
  const engine::log::Logger& perf_log = lifecycle_log();
  services.heartbeat->stamp();
  if (io.stop.load(std::memory_order_acquire)) {
    lifecycle_log().info("Pipeline shutting down");
    return false;
  }

  // Wait for a command, never past the next tick's deadline.
  const Duration period = frame_period();
  Duration timeout = period - (clock().now() - tick_schedule_base);
  if (timeout < Duration::zero()) timeout = Duration::zero();
  auto first = timeout > Duration::zero() ? io.commands.receive_for(timeout) : io.commands.try_receive();
  if (!first && first.error() == engine::RecvError::Disconnected) {
    lifecycle_log().info("Pipeline shutting down");
    return false;
  }

  // Drain.
  const auto drain_start = clock().now();
  std::uint64_t count = 0;
  bool budget_reached = false;
  bool disconnected = false;
  std::optional<PipelineCommand> pending;
  if (first) pending.emplace(std::move(*first));
  while (pending) {
    io.stats.queued.fetch_sub(1, std::memory_order_relaxed);
    io.stats.received.fetch_add(1, std::memory_order_relaxed);
    if (pending->project_effect() == ProjectEffect::Edit) ++project_edits_applied;
    PipelineCommand command = std::move(*pending);
    pending.reset();
    handle_command(std::move(command));
    ++count;
    if (count >= kDrainLimit || clock().now() - drain_start >= kDrainBudget) {
      budget_reached = true;
      break;
    }
    auto next = io.commands.try_receive();
    if (next) {
      pending.emplace(std::move(*next));
    } else if (next.error() == engine::RecvError::Disconnected) {
      disconnected = true;
    }
  }
  const Duration drain_time = clock().now() - drain_start;
  // An unkeyed undo step collects the edits of one pass; a keyed one closes
  // when idle.
  undo_history->idle_check(clock().now());
  // Decoded audio that arrived since the last pass.
  receive_audio_decodes(*this);

  auto& snap = command_queue_snapshot;
  snap.queued = io.stats.queued.load(std::memory_order_relaxed);
  snap.peak_queued = io.stats.peak_queued.load(std::memory_order_relaxed);
  snap.sent = io.stats.sent.load(std::memory_order_relaxed);
  snap.received = io.stats.received.load(std::memory_order_relaxed);
  snap.send_failures = io.stats.send_failures.load(std::memory_order_relaxed);
  if (budget_reached && snap.queued > 0) ++snap.saturated_passes;
  if (count > 0) {
    snap.last_batch_len = count;
    snap.last_batch_micros = whole_micros(drain_time);
  }
  if (disconnected) {
    lifecycle_log().info("Pipeline shutting down");
    return false;
  }

  // Tick: a loop more than two periods behind re-bases instead of catching
  // up in a burst.
  const auto tick_start = clock().now();
  const auto now = tick_start;
  if (now - tick_schedule_base >= period) {
    tick_schedule_base += period;
    if (now - tick_schedule_base > 2 * period) tick_schedule_base = now;
    tick_instants.push_back(now);
    services.tick->tick_at(*this, now);
  }
  const Duration tick_time = clock().now() - tick_start;

  if (perf_tick_log) {
    lifecycle_log().info("[PERF_TICK] tick_us={} cmd_us={} cmd_n={}", whole_micros(tick_time),
                         whole_micros(drain_time), count);
  }

  // State: after a refused offer one pass builds nothing.
  const auto build_start = clock().now();
  if (publish_state_next) {
    publish_state_next = io.states.try_send(build_state()).has_value();
  } else {
    publish_state_next = true;
  }
  const Duration build_time = clock().now() - build_start;

  const Duration total = clock().now() - tick_start;
  if (std::chrono::duration_cast<std::chrono::milliseconds>(total) > kSlowPass) {
    perf_log.warn("[PIPELINE PERF] loop total {} (tick: {}, build_state: {})",
                  ::quorvexia::dac::duration_text_in_place(total).view(),
                  ::quorvexia::dac::duration_text_in_place(tick_time).view(),
                  ::quorvexia::dac::duration_text_in_place(build_time).view());
  }
  return true;
}

void Pipeline::override_fps_for_recording(std::uint32_t fps) {
  if (!frame_rate_before_recording) frame_rate_before_recording = frame_rate;
  const std::uint32_t old = frame_rate;
  frame_rate = fps == 0 ? 1 : fps;
  services.heartbeat->set_frame_period(frame_period());
  lifecycle_log().info("Recording: overriding fps {} -> {}", old, frame_rate);
}

}  // namespace quorvexia::runtime
