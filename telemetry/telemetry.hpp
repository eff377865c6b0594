#pragma once

// Telemetry as the program sees it: crash reports, session events and the
// analytics session. One interface, so the host can be given another
// implementation; LocalTelemetry sends nothing and keeps crash reports in
// "pending-panics.jsonl" in the data directory, so none is lost.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvexia::telemetry {

struct ExceptionFrame {
  std::optional<std::string> function;
  std::optional<std::string> file;
  std::optional<std::uint32_t> line;
};

struct PanicReport {
  std::string message;
  std::string thread;
  std::string location;
  std::vector<ExceptionFrame> frames;
};

// The calling thread's current backtrace, innermost frame first.
std::vector<ExceptionFrame> capture_backtrace_frames();

// The text properties of a usage event, in the order they were given.
using EventProperties = std::vector<std::pair<std::string, std::string>>;

struct SessionStart {
  std::optional<std::string> install_id;
  std::string version;
  bool analytics_enabled = false;
  bool crash_diagnostics_enabled = false;
  std::optional<std::int64_t> first_launch_at;
  std::uint32_t session_count = 0;
};

class Telemetry {
 public:
  virtual ~Telemetry() = default;
  virtual void init(const SessionStart& session) = 0;
  // Keeps the report for the next start and sends it when allowed. May be
  // called from any thread, also while another thread panics.
  virtual void capture_panic(const PanicReport& report) = 0;
  virtual void replay_pending_panics() = 0;
  virtual void capture_first_launch() = 0;
  virtual void capture_session_started() = 0;
  virtual void capture_session_ended() = 0;
  // A product usage event ("error" with "error_type" and "message", ...).
  // Queues and returns: never blocks, never fails for the caller.
  virtual void capture(std::string_view event, const EventProperties& properties) = 0;
};

// Sends nothing; crash reports are appended to pending-panics.jsonl in
// `data_dir` (none when it is unknown).
std::unique_ptr<Telemetry> make_local_telemetry(std::optional<std::filesystem::path> data_dir);

}  // namespace quorvexia::telemetry
