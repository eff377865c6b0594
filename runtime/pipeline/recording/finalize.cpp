// The back half of the recording registry: rasterised pixels routed to the
// pixel writers and the pending still, writers stopped, ended writers
// collected into completions or errors, ended loop sessions noticed. A
// writer thread is joined only after it has ended on its own.
#include <algorithm>

#include "runtime/pipeline/recording/logs.hpp"
#include "runtime/pipeline/recording/naming.hpp"
#include "runtime/pipeline/recording/recorders.hpp"
#include "runtime/pipeline/recording/sinks.hpp"

namespace quorvexia::runtime::recording {

namespace {

constexpr std::string_view kDisconnected =
    "Recording rasterizer result channel disconnected; capture cancelled";

}  // namespace

void RecordingSinks::drain_rasterizer_results() {
  if (!rasterizer) return;
  for (;;) {
    RasterPoll polled = rasterizer->try_recv_completion();
    if (std::holds_alternative<RasterNothingReady>(polled)) return;
    if (std::holds_alternative<RasterDisconnected>(polled)) {
      if (pixel_sinks.empty() && !pending_still_png) return;
      recording_log().error("{}", kDisconnected);
      for (auto& [key, sink] : pixel_sinks) {
        push_recording_error(sink->recording_session_id(), std::nullopt, std::string(kDisconnected));
        sink->cancel();
      }
      if (pending_still_png) {
        const PendingStillPng still = *std::exchange(pending_still_png, std::nullopt);
        push_recording_error(still.session, still.raster_key, std::string(kDisconnected));
        rasterizer->drop_session(still.raster_key);
      }
      return;
    }
    RasterCompletion& done = std::get<RasterCompletion>(polled);
    if (done.stale) continue;
    const std::uint64_t key = done.key;
    const auto sink = pixel_sinks.find(key);
    const bool still_key = pending_still_png && pending_still_png->raster_key == key;
    if (auto* failed = std::get_if<RasterRenderError>(&done.result)) {
      recording_log().error("Rasterizer failed for recording session {}: {}", key, failed->message);
      const std::uint64_t session = sink != pixel_sinks.end() ? sink->second->recording_session_id()
                                    : still_key               ? pending_still_png->session
                                                              : 0;
      push_recording_error(session, key, fmt::format("Recording rasterization failed: {}", failed->message));
      if (sink != pixel_sinks.end()) sink->second->cancel();
      if (still_key) {
        pending_still_png.reset();
        rasterizer->drop_session(key);
      }
      continue;
    }
    RgbaPixels pixels = std::move(std::get<RgbaPixels>(done.result));
    if (sink != pixel_sinks.end()) {
      if (auto captured = sink->second->capture(std::move(pixels)); !captured) {
        recording_log().error("Frame capture failed: {}", captured.error());
        push_recording_error(sink->second->recording_session_id(), key,
                             fmt::format("Frame capture failed: {}", captured.error()));
        sink->second->cancel();
      }
    } else if (still_key) {
      const PendingStillPng still = *std::exchange(pending_still_png, std::nullopt);
      const std::uint64_t bytes = pixels ? pixels->size() : 0;
      if (still_budget_refusal(bytes)) {
        stills_log().error("Still capture admission rejected: bounded writer capacity exceeded");
        recording_log().error("Still PNG admission rejected: bounded writer capacity exceeded");
        push_recording_error(still.session, key,
                             "Still PNG admission rejected: bounded writer capacity exceeded");
      } else {
        spawn_still(still.session, bytes, "Still PNG", key,
                    [recorders = links_.recorders, still, pixels = std::move(pixels)]() -> WriterResult {
                      auto path = create_still_file(recorders->recordings_dir(), still.file_name);
                      if (!path) return std::unexpected(path.error());
                      return recorders->write_png_still(*path, pixels, still.width, still.height);
                    });
      }
      rasterizer->drop_session(key);
    } else {
      recording_log().debug("Discarding orphan rasterizer result for session {}", key);
    }
  }
}

void RecordingSinks::stop_active_sinks() {
  for (RecordingWorker& worker : active_point_workers) {
    worker.close_queue();
    finalizing_point_workers.push_back(std::move(worker));
  }
  active_point_workers.clear();
  drain_rasterizer_results();
  auto sinks = std::exchange(pixel_sinks, {});
  for (auto& [key, sink] : sinks) {
    sink->signal_stop();
    if (rasterizer) rasterizer->drop_session(key);
    finalizing_pixel_sinks.push_back(std::move(sink));
  }
  poll_pending_finalizations();
}

void RecordingSinks::collect_ended_point_workers(std::vector<RecordingWorker>& workers) {
  for (std::size_t i = 0; i < workers.size();) {
    if (!workers[i].thread_ended()) {
      ++i;
      continue;
    }
    RecordingWorker worker = std::move(workers[i]);
    if (i + 1 != workers.size()) workers[i] = std::move(workers.back());
    workers.pop_back();
    WriterResult result = worker.finalize();
    collect_finalize(worker.session(), std::move(result), "point", worker.is_ready(),
                     worker.dropped_frames());
  }
}

void RecordingSinks::poll_pending_finalizations() {
  collect_ended_point_workers(active_point_workers);

  std::vector<std::uint64_t> failed;
  for (const auto& [key, sink] : pixel_sinks) {
    if (sink->has_failed()) failed.push_back(key);
  }
  for (std::uint64_t key : failed) {
    auto sink = std::move(pixel_sinks.at(key));
    pixel_sinks.erase(key);
    sink->signal_stop();
    finalizing_pixel_sinks.push_back(std::move(sink));
    if (rasterizer) rasterizer->drop_session(key);
  }

  collect_ended_point_workers(finalizing_point_workers);

  for (std::size_t i = 0; i < pending_still_writes.size();) {
    PendingStillWrite& still = pending_still_writes[i];
    if (still.outcome.use_count() != 1) {
      ++i;
      continue;
    }
    if (still.thread.joinable()) still.thread.join();
    WriterResult result = still.outcome->result
                              ? std::move(*still.outcome->result)
                              : WriterResult(std::unexpected(std::string("recording worker panicked")));
    const std::uint64_t session = still.session;
    pending_still_writes.erase(pending_still_writes.begin() + static_cast<std::ptrdiff_t>(i));
    collect_finalize(session, std::move(result), "still", true, 0);
  }

  for (std::size_t i = 0; i < finalizing_pixel_sinks.size();) {
    if (!finalizing_pixel_sinks[i]->is_finished()) {
      ++i;
      continue;
    }
    std::unique_ptr<PixelSink> sink = std::move(finalizing_pixel_sinks[i]);
    finalizing_pixel_sinks.erase(finalizing_pixel_sinks.begin() + static_cast<std::ptrdiff_t>(i));
    const std::uint64_t session = sink->recording_session_id();
    const bool ready = sink->is_ready();
    const std::uint64_t dropped = sink->dropped_frames();
    collect_finalize(session, sink->finalize(), "pixel", ready, dropped);
  }

  for (std::size_t i = 0; i < stopping_sessions.size();) {
    const auto [session, completed] = stopping_sessions[i];
    const bool busy = std::any_of(finalizing_point_workers.begin(), finalizing_point_workers.end(),
                                  [&](const RecordingWorker& w) { return w.session() == session; }) ||
                      std::any_of(finalizing_pixel_sinks.begin(), finalizing_pixel_sinks.end(),
                                  [&](const auto& s) { return s->recording_session_id() == session; });
    if (busy) {
      ++i;
      continue;
    }
    stopping_sessions.erase(stopping_sessions.begin() + static_cast<std::ptrdiff_t>(i));
    links_.queues->statuses.emplace_back(
        session,
        RecordingEventKind{RecordingEventKind::Status{completed ? std::uint8_t{1} : std::uint8_t{0}}});
  }
}

void RecordingSinks::collect_finalize(std::uint64_t session, WriterResult result, std::string_view label,
                                      bool ready, std::uint64_t dropped) {
  if (result) {
    links_.recorded_files->push_back(result->path);
    links_.queues->files_written.emplace_back(
        session, RecordingEventKind{RecordingEventKind::FileWritten{dropped, result->path, result->format}});
    return;
  }
  const std::string_view operation = ready ? "finalize" : "start";
  const std::string text = fmt::format("Failed to {} {} recording: {}", operation, label, result.error());
  recording_lifecycle_log().error("{}", text);
  push_finalize_error(session, text);
  for (auto& entry : stopping_sessions) {
    if (entry.first == session) entry.second = false;
  }
  if (loop_session == session && loop_recording) {
    loop_recording.reset();
    links_.queues->statuses.emplace_back(session, RecordingEventKind{RecordingEventKind::Status{0}});
  }
  if (shutting_down) return;
  if (ready) {
    links_.recorders->capture_error("recording_finalize_failed",
                                    fmt::format("{}: {}", label, result.error()));
  } else {
    emit_create_failed(label, result.error());
  }
}

}  // namespace quorvexia::runtime::recording
