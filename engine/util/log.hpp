#pragma once

// Levelled logging. Each logger is named after the module path of the code
// that logs ("quorvexia_engine::json"); records go to stderr.
//
//   static const auto& logger = log::get("quorvexia_engine::json");
//   logger.warn("[Project] skipped {} unknown keys", count);
//
// The level filter comes from the QUORVEXIA_LOG environment variable (see
// parse_filter), Info by default. A record below its logger's level costs one
// relaxed atomic load: its arguments are not formatted.
//
// Thread ownership: any thread may log. A thread marked real-time
// (mark_realtime_thread: the show thread, DAC writers) never waits for a
// log record: its records are formatted into a fixed-size slot of a bounded
// ring and written by the log writer thread; when the ring is full the
// record is dropped and counted, and the writer reports the count. Other
// threads write synchronously.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace spdlog {
class logger;
}

namespace quorvexia::engine::log {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error, Off };

// Environment variable holding the level filter.
inline constexpr const char* filter_env_var = "QUORVEXIA_LOG";

// "trace", "debug", "info", "warn" (or "warning"), "error", "off", in any
// letter case, surrounding blanks ignored.
std::optional<Level> parse_level(std::string_view text);

// Lower-case name of a level as parse_level accepts it.
std::string_view level_name(Level level);

// A level filter: a default level and levels for targets. A target covers the
// logger of that name and every logger below it ("quorvexia_engine" covers
// "quorvexia_engine::json"); the longest covering target wins.
struct LevelFilter {
  Level default_level = Level::Info;
  std::vector<std::pair<std::string, Level>> targets;

  Level level_for(std::string_view logger_name) const;
};

struct ParsedFilter {
  LevelFilter filter;
  std::vector<std::string> ignored;  // directives that could not be read
};

// Reads a filter: comma-separated directives, each one of
//   "level"          the default level,
//   "target=level"   the level of a target,
//   "target"         everything of a target (trace),
// later directives overriding earlier ones. Unreadable directives are
// skipped and listed in `ignored`.
ParsedFilter parse_filter(std::string_view spec);

namespace detail {

struct LoggerState {
  std::string name;
  std::atomic<Level> level;
  std::shared_ptr<spdlog::logger> backend;
};

}  // namespace detail

// A handle to a named logger: cheap to copy, all copies share the logger's
// level. Handles obtained from get() stay valid for the life of the process.
class Logger {
 public:
  const std::string& name() const noexcept { return state_->name; }
  Level level() const noexcept { return state_->level.load(std::memory_order_relaxed); }
  void set_level(Level level) const noexcept { state_->level.store(level, std::memory_order_relaxed); }
  bool enabled(Level level) const noexcept { return level != Level::Off && level >= this->level(); }

  template <class... Args>
  void log(Level level, fmt::format_string<Args...> format, Args&&... args) const {
    if (enabled(level)) {
      vlog(level, format, fmt::make_format_args(args...));
    }
  }

  template <class... Args>
  void trace(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::Trace, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::Debug, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::Info, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void warn(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::Warn, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    log(Level::Error, format, std::forward<Args>(args)...);
  }

  // Formats and writes a record; does not check the level.
  void vlog(Level level, fmt::string_view format, fmt::format_args args) const;
  // Writes an already formatted record; does not check the level.
  void write(Level level, std::string_view message) const;

 private:
  friend struct LoggerAccess;
  explicit Logger(detail::LoggerState* state) noexcept : state_(state) {}

  detail::LoggerState* state_;
};

// Sets logging up from the environment. Idempotent and thread-safe; get()
// calls it on first use.
void init();

// The logger named `name`, created on first request with the level the
// filter gives it. The reference stays valid for the life of the process;
// copying it is fine too.
const Logger& get(std::string_view name);

// Replaces the filter and re-levels every logger (command-line overrides).
// Returns the directives that were ignored.
std::vector<std::string> set_filter(std::string_view spec);

// ---- real-time threads ----

// Records a real-time thread has waiting at most; beyond, records are dropped.
inline constexpr std::size_t kRealtimeQueueRecords = 1024;
// Bytes of one queued record's text; longer texts are cut, ending in "...".
inline constexpr std::size_t kRealtimeRecordBytes = 472;

// Marks the calling thread real-time for the rest of its life. Makes the
// queue and starts the writer thread on first use, so call it before the
// thread's steady state.
void mark_realtime_thread();
bool is_realtime_thread();
// Records dropped so far because the real-time queue was full.
std::uint64_t dropped_records();
// Waits until every record queued so far is written. Not for real-time
// threads.
void flush();

// Where records go: standard error unless an output is set.
class Output {
 public:
  virtual ~Output() = default;
  // Called from the thread that logs, or from the log writer thread for
  // real-time records; never from two threads at once.
  virtual void write(Level level, std::string_view logger, std::string_view message) = 0;
};
// Sends every record to `output`; null goes back to standard error.
void set_output(std::shared_ptr<Output> output);

}  // namespace quorvexia::engine::log
