// RecordingSinks: the show thread's registry of everything that records a
// clip's output — point writers, pixel writers, still captures, the
// recording rasterizer — with the admission rule that keeps the event log
// room for every admitted writer, the queued results and errors that the
// state builder turns into recording events, and the loop recording.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dac/time/clock.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/pipeline/command/recording_command.hpp"
#include "runtime/pipeline/recording/worker.hpp"
#include "runtime/pipeline/recording/writers.hpp"
#include "runtime/pipeline/state/recording_events.hpp"

namespace quorvexia::runtime::recording {

struct RecordingError {
  std::optional<std::uint64_t> raster_key;
  std::string message;
  std::uint64_t session = 0;
};

struct PendingStillPng {
  std::string file_name;  // created in the recordings folder by the still writer
  std::uint64_t raster_key = 0;
  std::uint64_t session = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PendingStillWrite {
  std::jthread thread;
  std::shared_ptr<WriterOutcome> outcome;
  std::uint64_t estimated_bytes = 0;
  std::uint64_t session = 0;
};

struct LoopRecording {
  std::optional<double> target_beats;
  std::optional<double> target_seconds;
  std::optional<double> timed_stop_seconds;
  ::quorvexia::dac::Instant started{};
  double start_beats = 0.0;
  std::uint64_t clip_id = 0;
};

struct DeferredStill {
  RecordingCommand command;
  std::uint64_t clip_id = 0;
  std::uint64_t session = 0;
  std::uint32_t ticks_left = 30;
};

struct AdmissionOutcome {
  enum class Kind : std::uint8_t { None, Admitted, Refused };
  Kind kind = Kind::None;
  std::string message;
  ErrorCode code = ErrorCode::ServerBusy;
};

inline constexpr std::uint64_t kStillByteBudget = 134'217'728;  // 128 MiB
inline constexpr std::size_t kMaxPendingStills = 8;
inline constexpr std::size_t kMaxWriters = 8;
inline constexpr std::uint64_t kEventWeightLimit = 224;
inline constexpr std::size_t kErrorLimit = 64;

class RecordingSinks {
 public:
  // What the registry shares with the rest of the show thread.
  struct Links {
    RecordingEvents* events = nullptr;
    RecordingQueues* queues = nullptr;
    std::vector<std::string>* recorded_files = nullptr;
    const std::uint64_t* current_session = nullptr;
    std::shared_ptr<Recorders> recorders;
  };

  RecordingSinks() = default;
  RecordingSinks(const RecordingSinks&) = delete;
  RecordingSinks& operator=(const RecordingSinks&) = delete;
  // Tear-down: writers are told to stop and finish their files on their own.
  ~RecordingSinks();

  void attach(Links links) { links_ = std::move(links); }
  bool attached() const { return links_.recorders != nullptr; }

  // ---- starting writers (none waits; a refusal or failure is queued) ----
  void start_svg(std::uint64_t clip_id, std::uint64_t column, std::uint32_t width, std::uint32_t height,
                 bool single_file, float line_width, const std::optional<std::string>& project_name);
  void start_ilda(std::uint64_t clip_id, std::uint64_t column, std::uint8_t format, bool include_palette,
                  const std::optional<std::string>& project_name);
  void start_aiff(std::uint64_t clip_id, std::uint64_t column, std::uint8_t channels,
                  std::uint32_t sample_rate, bool scene_markers,
                  const std::optional<std::string>& project_name);
  void start_video(std::uint64_t clip_id, std::uint64_t column, std::uint32_t width, std::uint32_t height,
                   std::uint32_t frame_rate, const RecordingCommand::RenderLook& look, std::uint8_t codec,
                   const std::optional<std::string>& project_name);
  void start_png(std::uint64_t clip_id, std::uint64_t column, std::uint32_t width, std::uint32_t height,
                 const RecordingCommand::RenderLook& look, bool single_file,
                 const std::optional<std::string>& project_name);
  void add_pixel_sink(std::unique_ptr<PixelSink> sink);

  // ---- admission ----
  std::optional<std::string> admission_error() const;
  std::size_t writer_count() const;
  void record_admission(std::uint64_t session, AdmissionOutcome outcome);
  std::expected<void, ControlError> admission_result(std::uint64_t session) const;

  // ---- errors ----
  void push_recording_error(std::uint64_t session, std::optional<std::uint64_t> raster_key,
                            std::string message);
  void push_finalize_error(std::uint64_t session, std::string message);
  void emit_create_failed(std::string_view label, std::string_view error);

  // ---- results and finalisation ----
  void drain_rasterizer_results();
  void stop_active_sinks();
  void poll_pending_finalizations();
  void collect_finalize(std::uint64_t session, WriterResult result, std::string_view label, bool ready,
                        std::uint64_t dropped);
  // Whether a writer still takes frames (a point writer whose queue is open
  // and thread running, or a capturing pixel writer).
  bool any_capturing() const;

  // ---- the per-tick hand-over (no waiting) ----
  void feed_point_writers(
      const std::unordered_map<std::uint64_t, engine::vectorizer::PointFrame>& clip_frames);
  void feed_pixel_writers(
      const std::unordered_map<std::uint64_t, engine::vectorizer::PointFrame>& clip_frames);

  // ---- stills ----
  // Starts the still thread for an SVG still of `frame`; refusals queued.
  void capture_svg_still(const RecordingCommand::CaptureStillSvg& still,
                         engine::vectorizer::PointFrame frame);
  void capture_png_still(const RecordingCommand::CaptureStillPng& still, engine::vectorizer::PointFrame frame,
                         std::string_view time_text);
  void reject_still_without_frame(std::uint64_t clip_id);

  std::uint64_t current_session() const { return links_.current_session ? *links_.current_session : 0; }

  // ---- state, in the order the registry lists it ----
  std::optional<LoopRecording> loop_recording;
  std::vector<RecordingWorker> active_point_workers;
  std::vector<RecordingWorker> finalizing_point_workers;
  std::vector<PendingStillWrite> pending_still_writes;
  std::vector<std::unique_ptr<PixelSink>> finalizing_pixel_sinks;
  std::vector<DeferredStill> deferred_stills;
  std::vector<std::pair<std::uint64_t, bool>> stopping_sessions;
  std::optional<PendingStillPng> pending_still_png;
  std::uint64_t admission_session = 0;
  AdmissionOutcome admission_outcome;
  std::map<std::uint64_t, std::unique_ptr<PixelSink>> pixel_sinks;
  std::unique_ptr<Rasterizer> rasterizer;
  std::uint64_t next_raster_key = 1;
  std::uint64_t loop_session = 0;
  bool shutting_down = false;

 private:
  bool admit_or_queue(std::string_view start_message);
  void start_point(PointWriterSpec spec);
  void start_pixel(PixelWriterSpec spec, std::string_view label, std::string_view failure_text);
  void ensure_rasterizer();
  std::optional<std::string> still_budget_refusal(std::uint64_t bytes) const;
  void spawn_still(std::uint64_t session, std::uint64_t bytes, std::string_view failure_prefix,
                   std::optional<std::uint64_t> raster_key, std::function<WriterResult()> body);
  void collect_ended_point_workers(std::vector<RecordingWorker>& workers);

  Links links_;
};

}  // namespace quorvexia::runtime::recording
