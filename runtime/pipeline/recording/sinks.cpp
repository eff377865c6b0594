// Starting recording writers under the admission rule, queued errors, the
// per-tick hand-over of frames to the writers and the still captures.
#include "runtime/pipeline/recording/sinks.hpp"

#include "runtime/pipeline/command/recording_formats.hpp"

#include <algorithm>
#include <system_error>

#include "engine/util/thread.hpp"
#include "runtime/pipeline/recording/logs.hpp"
#include "runtime/pipeline/recording/naming.hpp"
#include "runtime/pipeline/recording/recorders.hpp"

namespace quorvexia::runtime::recording {

namespace {

RasterSettings look_settings(std::uint32_t width, std::uint32_t height,
                             const RecordingCommand::RenderLook& look) {
  RasterSettings s;
  s.width = width;
  s.height = height;
  s.line_width = look.line_width;
  s.afterglow = look.afterglow;
  s.afterglow_blur = look.afterglow_blur;
  s.glow = look.glow;
  s.laser_limitations = look.laser_limitations;
  s.velocity_dimming = look.velocity_dimming;
  s.transparent_bg = look.transparent_bg;
  return s;
}

}  // namespace

RecordingSinks::~RecordingSinks() {
  shutting_down = true;
  for (auto& w : active_point_workers) w.close_queue();
  for (auto& w : finalizing_point_workers) w.close_queue();
  for (auto& [key, sink] : pixel_sinks) sink->signal_stop();
  for (auto& sink : finalizing_pixel_sinks) sink->signal_stop();
  for (auto& still : pending_still_writes) {
    if (still.thread.joinable()) still.thread.detach();
  }
}

// ---- admission ----

std::size_t RecordingSinks::writer_count() const {
  return pixel_sinks.size() + active_point_workers.size() + finalizing_point_workers.size() +
         finalizing_pixel_sinks.size() + pending_still_writes.size() + deferred_stills.size() +
         (pending_still_png ? 1 : 0);
}

std::optional<std::string> RecordingSinks::admission_error() const {
  const std::uint64_t unacknowledged = links_.events ? links_.events->unacknowledged() : 0;
  const RecordingQueues& q = *links_.queues;
  const std::uint64_t queued =
      q.files_written.size() + q.statuses.size() + q.failures.size() + q.writer_failures.size();
  const std::uint64_t writers = writer_count();
  if (unacknowledged + queued + 4 * writers >= kEventWeightLimit) {
    return "Recording admission paused until completion events are acknowledged";
  }
  if (writers >= kMaxWriters)
    return "Recording admission rejected: eight writers are still active or finalizing";
  return std::nullopt;
}

void RecordingSinks::record_admission(std::uint64_t session, AdmissionOutcome outcome) {
  admission_session = session;
  admission_outcome = std::move(outcome);
}

std::expected<void, ControlError> RecordingSinks::admission_result(std::uint64_t session) const {
  if (admission_session != session || admission_outcome.kind == AdmissionOutcome::Kind::None) {
    return std::unexpected(ControlError{ErrorCode::ServerBusy, "Recording start was rejected"});
  }
  if (admission_outcome.kind == AdmissionOutcome::Kind::Admitted) return {};
  return std::unexpected(ControlError{admission_outcome.code, admission_outcome.message});
}

// ---- errors ----

void RecordingSinks::push_recording_error(std::uint64_t session, std::optional<std::uint64_t> raster_key,
                                          std::string message) {
  auto& errors = links_.queues->writer_failures;
  const RecordingEventKind kind{RecordingEventKind::Failed{std::move(message), raster_key}};
  const bool repeated = std::any_of(errors.begin(), errors.end(),
                                    [&](const auto& e) { return e.first == session && e.second == kind; });
  if (repeated) return;
  if (errors.size() >= kErrorLimit) errors.pop_front();
  errors.emplace_back(session, kind);
}

void RecordingSinks::push_finalize_error(std::uint64_t session, std::string message) {
  links_.queues->failures.emplace_back(
      session, RecordingEventKind{RecordingEventKind::Failed{std::move(message), {}}});
}

void RecordingSinks::emit_create_failed(std::string_view label, std::string_view error) {
  helpers_log().error("Failed to create {} recorder: {}", label, error);
  links_.recorders->capture_error("recording_create_failed", fmt::format("{}: {}", label, error));
}

// ---- starting writers ----

bool RecordingSinks::admit_or_queue(std::string_view start_message) {
  recording_log().info("{}", start_message);
  if (auto refused = admission_error()) {
    push_recording_error(current_session(), std::nullopt, std::move(*refused));
    return false;
  }
  return true;
}

void RecordingSinks::start_point(PointWriterSpec spec) {
  spec.project_name = sanitize_project_name(spec.project_name);
  auto worker = RecordingWorker::start(links_.recorders, std::move(spec), current_session());
  if (!worker) {
    emit_create_failed("point", worker.error());
    push_recording_error(current_session(), std::nullopt,
                         fmt::format("Failed to start point recording: {}", worker.error()));
    return;
  }
  active_point_workers.push_back(std::move(*worker));
}

void RecordingSinks::start_svg(std::uint64_t clip_id, std::uint64_t column, std::uint32_t width,
                               std::uint32_t height, bool single_file, float line_width,
                               const std::optional<std::string>& project_name) {
  if (!admit_or_queue(fmt::format("Starting SVG recording for clip {} (column {}), line_width={}, "
                                  "resolution={}x{}, single_file={}",
                                  clip_id, column, line_width, width, height, single_file))) {
    return;
  }
  PointWriterSpec spec{PointKind::Svg, clip_id, column, project_name};
  spec.width = width;
  spec.height = height;
  spec.line_width = line_width;
  spec.single_file = single_file;
  start_point(std::move(spec));
}

void RecordingSinks::start_ilda(std::uint64_t clip_id, std::uint64_t column, std::uint8_t format,
                                bool include_palette, const std::optional<std::string>& project_name) {
  if (!admit_or_queue(
          fmt::format("Starting ILDA recording for clip {} (column {}), format={}, include_palette={}",
                      clip_id, column, format == byte(IldaFormat::Format1) ? "Format1" : "Format5", include_palette))) {
    return;
  }
  PointWriterSpec spec{PointKind::Ilda, clip_id, column, project_name};
  spec.ilda_format = format;
  spec.include_palette = include_palette;
  start_point(std::move(spec));
}

void RecordingSinks::start_aiff(std::uint64_t clip_id, std::uint64_t column, std::uint8_t channels,
                                std::uint32_t sample_rate, bool scene_markers,
                                const std::optional<std::string>& project_name) {
  if (!admit_or_queue(
          fmt::format("Starting AIFF recording for clip {} (column {}), channels={}, sample_rate={}, "
                      "scene_markers={}",
                      clip_id, column, channels == 0 ? "Xyrgb" : "Xyrgbz", sample_rate, scene_markers))) {
    return;
  }
  PointWriterSpec spec{PointKind::Aiff, clip_id, column, project_name};
  spec.aiff_channels = channels;
  spec.sample_rate = sample_rate;
  spec.scene_markers = scene_markers;
  start_point(std::move(spec));
}

void RecordingSinks::start_pixel(PixelWriterSpec spec, std::string_view label,
                                 std::string_view failure_text) {
  spec.project_name = sanitize_project_name(spec.project_name);
  spec.session = current_session();
  spec.count_refusals_as_drops = !loop_recording.has_value();
  auto sink = links_.recorders->start_pixel_writer(std::move(spec));
  if (!sink) {
    emit_create_failed(label, sink.error());
    push_recording_error(current_session(), std::nullopt,
                         fmt::format(fmt::runtime(failure_text), sink.error()));
    return;
  }
  add_pixel_sink(std::move(*sink));
}

void RecordingSinks::start_video(std::uint64_t clip_id, std::uint64_t column, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t frame_rate,
                                 const RecordingCommand::RenderLook& look, std::uint8_t codec,
                                 const std::optional<std::string>& project_name) {
  const bool h264 = codec == byte(VideoCodec::H264);
  if (!admit_or_queue(
          fmt::format("Starting {} video recording for clip {} (column {}) at {}x{}, line_width={}, "
                      "afterglow={}, transparent_bg={}",
                      h264 ? "H264" : "Av1", clip_id, column, width, height, look.line_width, look.afterglow,
                      look.transparent_bg))) {
    return;
  }
  PixelWriterSpec spec{PixelKind::Video, clip_id, column, project_name, look_settings(width, height, look)};
  spec.frame_rate = frame_rate;
  spec.codec = codec;
  start_pixel(std::move(spec), h264 ? "h264" : "av1", "Failed to start video recording: {}");
}

void RecordingSinks::start_png(std::uint64_t clip_id, std::uint64_t column, std::uint32_t width,
                               std::uint32_t height, const RecordingCommand::RenderLook& look,
                               bool single_file, const std::optional<std::string>& project_name) {
  if (!admit_or_queue(fmt::format("Starting PNG recording for clip {} (column {}) at {}x{}, line_width={}, "
                                  "transparent_bg={}, single_file={}",
                                  clip_id, column, width, height, look.line_width, look.transparent_bg,
                                  single_file))) {
    return;
  }
  PixelWriterSpec spec{PixelKind::Png, clip_id, column, project_name, look_settings(width, height, look)};
  spec.settings.afterglow = single_file ? 1.0f : 0.0f;
  spec.settings.afterglow_blur = 0.0f;
  spec.single_file = single_file;
  start_pixel(std::move(spec), "png", "Failed to start PNG recording: {}");
}

void RecordingSinks::ensure_rasterizer() {
  if (!rasterizer) rasterizer = links_.recorders->make_rasterizer();
}

void RecordingSinks::add_pixel_sink(std::unique_ptr<PixelSink> sink) {
  const std::uint64_t key = next_raster_key++;
  ensure_rasterizer();
  pixel_sinks.insert_or_assign(key, std::move(sink));
}

bool RecordingSinks::any_capturing() const {
  const bool point = std::any_of(active_point_workers.begin(), active_point_workers.end(),
                                 [](const RecordingWorker& w) { return w.is_capturing(); });
  return point || std::any_of(pixel_sinks.begin(), pixel_sinks.end(),
                              [](const auto& entry) { return entry.second->is_capturing(); });
}

// ---- the per-tick hand-over ----

void RecordingSinks::feed_point_writers(
    const std::unordered_map<std::uint64_t, engine::vectorizer::PointFrame>& clip_frames) {
  if (clip_frames.empty()) return;
  for (RecordingWorker& worker : active_point_workers) {
    if (!worker.is_capturing()) continue;
    const auto frame = clip_frames.find(worker.clip_id());
    if (frame == clip_frames.end()) continue;
    if (auto admitted = worker.admit(frame->second, frame_weight(frame->second)); !admitted) {
      recording_log().error("Point recording capture failed: {}", admitted.error());
      push_recording_error(worker.session(), std::nullopt,
                           fmt::format("Point recording capture failed: {}", admitted.error()));
    }
  }
}

void RecordingSinks::feed_pixel_writers(
    const std::unordered_map<std::uint64_t, engine::vectorizer::PointFrame>& clip_frames) {
  if (!rasterizer || pixel_sinks.empty() || clip_frames.empty()) return;
  for (auto& [key, sink] : pixel_sinks) {
    if (!sink->is_capturing()) continue;
    const auto frame = clip_frames.find(sink->clip_id());
    if (frame == clip_frames.end()) continue;
    auto accepted = rasterizer->try_render_job(RasterJob{key, 0, frame->second, sink->raster_settings()});
    if (accepted) {
      sink->raster_submitted();
      continue;
    }
    if (accepted.error() == kRasterizerQueueFull && sink->raster_rejected()) continue;  // dropped and counted
    recording_log().error("Recording raster admission failed: {}; recording cancelled", accepted.error());
    push_recording_error(
        sink->recording_session_id(), key,
        fmt::format("Recording raster admission failed: {}; recording cancelled", accepted.error()));
    sink->cancel();
  }
}

// ---- stills ----

std::optional<std::string> RecordingSinks::still_budget_refusal(std::uint64_t bytes) const {
  std::uint64_t pending = 0;
  for (const auto& s : pending_still_writes) pending += s.estimated_bytes;
  if (bytes > kStillByteBudget || bytes > kStillByteBudget - std::min(pending, kStillByteBudget) ||
      pending_still_writes.size() >= kMaxPendingStills) {
    return "Still capture admission rejected: bounded writer capacity exceeded";
  }
  return std::nullopt;
}

void RecordingSinks::spawn_still(std::uint64_t session, std::uint64_t bytes, std::string_view failure_prefix,
                                 std::optional<std::uint64_t> raster_key,
                                 std::function<WriterResult()> body) {
  auto outcome = std::make_shared<WriterOutcome>();
  try {
    std::jthread thread = engine::spawn_named(
        "recording-writer", [outcome, body = std::move(body)]() { outcome->result = body(); });
    pending_still_writes.push_back(PendingStillWrite{std::move(thread), std::move(outcome), bytes, session});
  } catch (const std::system_error& e) {
    const std::string text = fmt::format("{} worker failed: {}", failure_prefix, e.what());
    stills_log().error("{}", text);
    push_recording_error(session, raster_key, text);
  }
}

void RecordingSinks::capture_svg_still(const RecordingCommand::CaptureStillSvg& still,
                                       engine::vectorizer::PointFrame frame) {
  const std::uint64_t session = current_session();
  if (auto refused = admission_error()) {
    push_recording_error(session, std::nullopt, std::move(*refused));
    return;
  }
  const std::uint64_t bytes = frame_weight(frame);
  if (auto refused = still_budget_refusal(bytes)) {
    stills_log().error("{}", *refused);
    push_recording_error(session, std::nullopt,
                         "Still SVG admission rejected: bounded writer capacity exceeded");
    return;
  }
  const std::string name = generate_still_filename(
      still.column, "svg", sanitize_project_name(still.project_name), local_time_text());
  spawn_still(session, bytes, "Still SVG", std::nullopt,
              [recorders = links_.recorders, name, frame = std::move(frame), still]() -> WriterResult {
                auto path = create_still_file(recorders->recordings_dir(), name);
                if (!path) return std::unexpected(path.error());
                return recorders->write_svg_still(*path, frame, still.width, still.height, still.line_width);
              });
}

void RecordingSinks::capture_png_still(const RecordingCommand::CaptureStillPng& still,
                                       engine::vectorizer::PointFrame frame, std::string_view time_text) {
  const std::uint64_t session = current_session();
  const std::string name =
      generate_still_filename(still.column, "png", sanitize_project_name(still.project_name), time_text);
  if (auto refused = admission_error()) {
    push_recording_error(session, std::nullopt, std::move(*refused));
    return;
  }
  if (pending_still_png) {
    const PendingStillPng old = *std::exchange(pending_still_png, std::nullopt);
    push_recording_error(old.session, old.raster_key,
                         "Still PNG capture superseded by a newer still capture");
    if (rasterizer) rasterizer->drop_session(old.raster_key);
  }
  const std::uint64_t key = next_raster_key++;
  pending_still_png = PendingStillPng{name, key, session, still.width, still.height};
  ensure_rasterizer();
  RasterSettings settings = look_settings(still.width, still.height, still.look);
  if (auto accepted = rasterizer->try_render_job(RasterJob{key, 0, std::move(frame), settings}); !accepted) {
    stills_log().error("Still PNG rasterize failed: {}", accepted.error());
    rasterizer->drop_session(key);
    push_recording_error(session, key, fmt::format("Still PNG rasterize failed: {}", accepted.error()));
    pending_still_png.reset();
  }
}

void RecordingSinks::reject_still_without_frame(std::uint64_t clip_id) {
  stills_log().warn("No rendered frame is available for clip {}", clip_id);
  push_recording_error(current_session(), std::nullopt,
                       fmt::format("No rendered frame is available for clip {}", clip_id));
}

}  // namespace quorvexia::runtime::recording
