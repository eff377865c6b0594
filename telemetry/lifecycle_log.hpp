#pragma once

// The lifecycle log capture: the log output that writes every record as
// "[LEVEL] target: message" on standard error and keeps the last 500 lines
// for the lifecycle log.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/util/log.hpp"

namespace quorvexia::telemetry {

class LifecycleLog final : public engine::log::Output {
 public:
  static constexpr std::size_t kKeptLines = 500;

  // The line a record becomes, without a line break.
  static std::string format(engine::log::Level level, std::string_view target, std::string_view message);

  void write(engine::log::Level level, std::string_view logger, std::string_view message) override;

  // The kept lines, oldest first.
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

}  // namespace quorvexia::telemetry
