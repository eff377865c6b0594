// The pipeline handle and the show thread's body.
#include "runtime/pipeline/loop/handle.hpp"

#include <cstdlib>
#include <exception>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& pipeline_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline");
  return logger;
}

constexpr auto kDacTeardownWait = std::chrono::seconds(2);

}  // namespace

std::pair<engine::DoorbellSender<PipelineCommand>, CommandReceiver> make_command_channel() {
  return engine::make_doorbell_channel<PipelineCommand>(kCommandQueueCapacity);
}

std::pair<StateSender, StateReceiver> make_state_channel() {
  return engine::make_exact_ring_channel<PipelineState>(1);
}

void CommandSender::send(PipelineCommand command) const {
  const std::uint64_t before = stats_->queued.fetch_add(1, std::memory_order_relaxed);
  const bool edit = command.project_effect() == ProjectEffect::Edit;
  if (edit) stats_->project_edits->fetch_add(1, std::memory_order_relaxed);
  if (sender_.try_send(std::move(command))) {
    stats_->sent.fetch_add(1, std::memory_order_relaxed);
    std::uint64_t peak = stats_->peak_queued.load(std::memory_order_relaxed);
    while (peak < before + 1 &&
           !stats_->peak_queued.compare_exchange_weak(peak, before + 1, std::memory_order_relaxed)) {
    }
    return;
  }
  stats_->queued.fetch_sub(1, std::memory_order_relaxed);
  const std::uint64_t failures = stats_->send_failures.fetch_add(1, std::memory_order_relaxed);
  // The first and then every 1024th, so a flood of refusals cannot flood the log.
  if (failures % 1024 == 0)
    pipeline_log().warn("Pipeline command dropped: the show thread is gone or {} commands are waiting",
                        kCommandQueueCapacity);
  if (edit) stats_->project_edits->fetch_sub(1, std::memory_order_relaxed);
}

void run_show_thread(ShowThreadInputs inputs) {
  std::unique_ptr<Pipeline> pipeline;
  std::optional<std::string> failure;
  try {
    pipeline = Pipeline::with_services(std::move(inputs.config), std::move(inputs.services));
    pipeline->recording_events.set_acked(inputs.recording_event_ack);
    pipeline->run(Pipeline::LoopIo{inputs.commands, inputs.states, *inputs.stats, *inputs.stop});
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown panic";
  }
  if (!pipeline) {
    if (failure) pipeline_log().error("Pipeline thread panicked: {}", *failure);
    return;
  }
  if (failure) {
    pipeline_log().error("Pipeline thread panicked: {}", *failure);
    try {
      pipeline->services.dacs->park_and_disarm_all(pipeline::DisarmReason::PipelinePanic);
    } catch (...) {
      pipeline_log().error("Parking the DACs after a panic failed");
    }
    if (pipeline->services.panic_reports)
      pipeline->services.panic_reports->report_exception("pipeline_panic", *failure);
  }
  if (!pipeline->services.dacs->shutdown_and_wait(kDacTeardownWait)) {
    pipeline_log().warn("DAC teardown did not finish within {}",
                        ::quorvexia::dac::duration_text(kDacTeardownWait));
  }
  pipeline.reset();
}

PipelineHandle::PipelineHandle(CommandSender commands, StateReceiver states)
    : latest_state_(PipelineState::make_default()),
      commands_(std::move(commands)),
      states_(std::move(states)),
      stop_requested_(std::make_shared<std::atomic<bool>>(false)),
      recording_event_ack_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

std::unique_ptr<PipelineHandle> PipelineHandle::start(PipelineConfig config, PipelineServices services) {
  auto [command_tx, command_rx] = make_command_channel();
  auto stats = std::make_shared<CommandQueueStats>();
  auto [state_tx, state_rx] = make_state_channel();
  std::unique_ptr<PipelineHandle> handle(
      new PipelineHandle(CommandSender(std::move(command_tx), stats), std::move(state_rx)));
  if (!services.graph_preview_readers)
    services.graph_preview_readers = std::make_shared<std::atomic<std::uint32_t>>(0);
  handle->graph_preview_readers_ = services.graph_preview_readers;
  auto inputs = std::make_shared<ShowThreadInputs>(
      ShowThreadInputs{std::move(config), std::move(services), std::move(command_rx), std::move(state_tx),
                       stats, handle->stop_requested_, handle->recording_event_ack_});
  try {
    handle->thread_ =
        thread_util::spawn_joinable("pipeline", [inputs] {
          engine::enter_realtime_thread();
          run_show_thread(std::move(*inputs));
        });
  } catch (const std::system_error&) {
    pipeline_log().error("failed to spawn pipeline thread");
    std::abort();
  }
  return handle;
}

PipelineHandle::~PipelineHandle() {
  stop_requested_->store(true, std::memory_order_release);
  if (thread_) {
    if (!thread_util::join_with_timeout(std::move(*thread_), kStopWait)) {
      pipeline_log().warn("Pipeline did not stop within {}", ::quorvexia::dac::duration_text(kStopWait));
    }
  }
}

void PipelineHandle::send_recording(std::uint64_t session_id, RecordingCommand command) const {
  send(PipelineCommand{
      PipelineCommand::RecordingSession{make_box<RecordingCommand>(std::move(command)), session_id}});
}

const PipelineState& PipelineHandle::poll_state() {
  for (;;) {
    auto next = states_.try_receive();
    if (!next) break;
    latest_state_ = std::move(*next);
    state_received_ = true;
  }
  return latest_state_;
}

}  // namespace quorvexia::runtime
