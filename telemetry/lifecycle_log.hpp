#pragma once

// The lifecycle log capture: the log output that writes every record as
// "[LEVEL] target: message" on standard error, keeps the last 500 lines of
// the session, and appends the lifecycle lines (graphics start-up, DAC
// sessions, DAC driver open/claim/release/close) to
// "diagnostic-lifecycle.log" in the data directory, so they are on disk
// when the user sends a report, even after a crash.
//
// Thread ownership: write() runs on whichever thread logs, except records
// of real-time threads, which the log writer thread hands over; the file
// append and its sync therefore never run on the show thread or a DAC
// writer. The ring's lock is held only to append or copy.

#include <cstddef>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/util/log.hpp"

namespace quorvexia::telemetry {

inline constexpr std::string_view kLifecycleFile = "diagnostic-lifecycle.log";
inline constexpr std::string_view kPreviousLifecycleFile = "diagnostic-lifecycle.previous.log";
inline constexpr std::string_view kStartupDiagnosticFile = "single-instance-startup.log";
// A lifecycle file is moved aside before a write would take it past this.
inline constexpr std::size_t kLifecycleFileLimit = 262'144;
// A captured line longer than this is cut before it goes to the file.
inline constexpr std::size_t kCapturedLineLimit = 16'384;
inline constexpr std::string_view kTruncatedMark = " [truncated]";

class LifecycleLog final : public engine::log::Output {
 public:
  static constexpr std::size_t kKeptLines = 500;

  // The line a record becomes, without a line break.
  static std::string format(engine::log::Level level, std::string_view target, std::string_view message);

  void write(engine::log::Level level, std::string_view logger, std::string_view message) override;

  // The kept lines, oldest first.
  std::vector<std::string> lines() const;
  // The kept lines, oldest first, joined with "\n"; empty when none.
  std::string snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

// The one output of the process, made on first use: start-up installs it,
// the feedback report reads its ring.
const std::shared_ptr<LifecycleLog>& process_lifecycle_log();

// Whether a record belongs in the lifecycle file.
bool is_lifecycle_record(std::string_view target, std::string_view message);

// The form of a captured line in the file: whole, or cut at the last
// character boundary that leaves room for " [truncated]" within the limit.
std::string_view file_cut(std::string_view line, std::string& buffer);

// Appends one captured line to the lifecycle file of the data directory,
// moving the file aside first when the line would take it past the limit.
// Failures are dropped: the line still reaches the ring and the output.
void append_lifecycle_line(std::string_view line);

// Moves the current lifecycle file of `dir` over the previous one; nothing
// happens when it is missing or empty.
std::expected<void, std::error_code> rotate_current_to_previous(const std::filesystem::path& dir);

// Adds "title\ntext" to `sections` when the file holds more than blanks
// (trailing blanks removed). A missing file adds nothing and succeeds; an
// unreadable file or one that is not UTF-8 is an error.
std::expected<void, std::error_code> push_file_section(std::vector<std::string>& sections,
                                                       std::string_view title,
                                                       const std::filesystem::path& path);

// Once per process, after the instance lock is taken: makes the data
// directory and moves the last session's lifecycle file aside. Errors are
// dropped.
void init_lifecycle_files();

}  // namespace quorvexia::telemetry
