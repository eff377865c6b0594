// Formatting and keeping of log records.

#include "telemetry/lifecycle_log.hpp"

#include <unistd.h>

#include <fmt/format.h>

namespace quorvexia::telemetry {

namespace {

std::string_view level_text(engine::log::Level level) {
  using engine::log::Level;
  switch (level) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
    case Level::Off:
      break;
  }
  return "OFF";
}

}  // namespace

std::string LifecycleLog::format(engine::log::Level level, std::string_view target,
                                 std::string_view message) {
  return fmt::format("[{}] {}: {}", level_text(level), target, message);
}

void LifecycleLog::write(engine::log::Level level, std::string_view logger, std::string_view message) {
  std::string line = format(level, logger, message);
  line.push_back('\n');
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
  line.pop_back();
  std::lock_guard lock(mutex_);
  lines_.push_back(std::move(line));
  if (lines_.size() > kKeptLines) lines_.pop_front();
}

std::vector<std::string> LifecycleLog::lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

}  // namespace quorvexia::telemetry
