#pragma once

// The feedback report: the dialog's fields and, only when the user ticks
// them, the diagnostic logs with a curated part of the preferences and the
// laser configuration, and the current project. Nothing is read for an
// option that is not ticked.
//
// Thread ownership: the GUI thread, when the dialog's send action runs. It
// reads the lifecycle files while other threads may append to them.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/json/value.hpp"

namespace quorvexia::engine::config_file {
struct AppPrefs;
struct LasersConfig;
}  // namespace quorvexia::engine::config_file
namespace quorvexia::engine::project {
struct ProjectFile;
}
namespace quorvexia::telemetry {
class LifecycleLog;
}

namespace quorvexia::app::feedback {

enum class FeedbackCategory { Bug, General };

struct FeedbackRequest {
  std::string email;
  std::string message;
  FeedbackCategory category = FeedbackCategory::General;
  const engine::config_file::AppPrefs* prefs = nullptr;      // required
  const engine::config_file::LasersConfig* lasers = nullptr;  // required
  // Built by the caller only when include_project is set.
  const engine::project::ProjectFile* project = nullptr;
  bool include_logs = false;     // "Attach logs and settings"
  bool include_project = false;  // "Attach current project"
};

// The log text of a report holds at most this many characters (Unicode
// scalar values); a longer one keeps its head and tail around a note.
inline constexpr std::size_t kReportLogLimit = 25'000;
inline constexpr std::size_t kReportLogHead = 4'000;
inline constexpr std::string_view kReportLogNote =
    "\n[diagnostic logs truncated to fit report limit; middle entries omitted]\n";

// The keys of the preferences a report may carry; everything else (the
// identities, paired devices and their tokens, paths, hints) stays home.
inline constexpr std::string_view kReportedPrefs[] = {
    "analytics_enabled", "audio_channel_configs", "auto_check_updates", "clip_thumbnail_size",
    "crash_diagnostics_enabled", "dmx", "enabled_dac_types", "fps", "ltc", "preview",
    "show_multi_laser_controls", "timecode_source", "web_api"};

// The report as the feedback service takes it; the ring is the process's
// lifecycle log unless given.
engine::json::Value build_payload(const FeedbackRequest& request);
engine::json::Value build_payload(const FeedbackRequest& request, const telemetry::LifecycleLog& ring);

// `text` cut to the report limit; counted in characters, cut between them.
std::string cut_to_report_limit(std::string text);

}  // namespace quorvexia::app::feedback
