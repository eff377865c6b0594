// Recording requests on the host thread: what a poller and the state read
// find in a full history of recording events.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/control/dispatch/recording.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace recording_requests_bench {

namespace qr = quorvexia::runtime;

// 200 events of 50 sessions (saved files and a few failures) and 8 active
// sessions: one session's outcome and the whole state read.
void BM_RecordingStateRead(benchmark::State& state) {
  qr::RecordingEvents events;
  qr::PipelineState published = qr::PipelineState::make_default();
  for (int i = 0; i < 200; ++i) {
    const std::uint64_t session = (std::uint64_t{1} << 63) + static_cast<std::uint64_t>(i % 50);
    qr::RecordingEventKind kind{qr::RecordingEventKind::FileWritten{1, "recordings/clip_" + std::to_string(i) + ".ild", 0}};
    if (i % 40 == 39) kind = qr::RecordingEventKind{qr::RecordingEventKind::Failed{"disk full", {}}};
    (void)events.push(session, std::move(kind));
  }
  published.recording_events = events.log();
  std::vector<qr::RecordingSessionState> sessions;
  for (std::uint64_t i = 0; i < 8; ++i) sessions.push_back({i + 1, 100, 2, true, false});
  published.recording_sessions = std::make_shared<const std::vector<qr::RecordingSessionState>>(sessions);
  published.recording_in_progress = true;
  std::vector<std::string> files(64, "recordings/clip.ild");
  published.recorded_files = std::make_shared<const std::vector<std::string>>(files);
  const std::array<double, 2> timings{};
  for (auto _ : state) {
    auto outcome = qr::SessionOutcome::of(published, (std::uint64_t{1} << 63) + 7);
    benchmark::DoNotOptimize(outcome);
    auto read = qr::GetRecordingStateMutation{}.apply(qr::ControlContext{published, timings});
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_RecordingStateRead);

}  // namespace recording_requests_bench
