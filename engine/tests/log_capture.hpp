#pragma once

// Collects the log records written while it lives, for tests that check a
// warning or an info line; standard error gets them back afterwards.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/util/log.hpp"

namespace quorvexia::engine::test {

class LogCapture {
 public:
  struct Record {
    log::Level level;
    std::string logger;
    std::string message;
  };

  LogCapture() : sink_(std::make_shared<Sink>()) { log::set_output(sink_); }
  ~LogCapture() { log::set_output(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Record> records() const {
    std::lock_guard lock(sink_->mutex);
    return sink_->records;
  }
  // Whether a record at `level` contains `text`.
  bool contains(log::Level level, const std::string& text) const {
    for (const Record& r : records())
      if (r.level == level && r.message.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  struct Sink : log::Output {
    std::mutex mutex;
    std::vector<Record> records;
    void write(log::Level level, std::string_view logger, std::string_view message) override {
      std::lock_guard lock(mutex);
      records.push_back({level, std::string(logger), std::string(message)});
    }
  };
  std::shared_ptr<Sink> sink_;
};

}  // namespace quorvexia::engine::test
