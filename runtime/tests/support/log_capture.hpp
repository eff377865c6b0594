// LogCapture: records every log line while it lives (at debug level and
// above) with the thread that wrote it, then sends logging back to
// standard error.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::runtime::testing {

class LogCapture {
 public:
  struct Line {
    engine::log::Level level;
    std::string logger;
    std::string message;
    std::string thread;  // the thread that wrote it
  };

  explicit LogCapture(std::string_view filter = "debug") : sink_(std::make_shared<Sink>()) {
    // Lines an earlier test's threads queued are written before this capture
    // starts, so they never show up as this test's.
    engine::log::flush();
    engine::log::set_filter(filter);
    engine::log::set_output(sink_);
  }
  ~LogCapture() {
    engine::log::flush();
    engine::log::set_output(nullptr);
    engine::log::set_filter("info");
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const {
    engine::log::flush();
    std::lock_guard lock(sink_->mutex);
    return sink_->lines;
  }
  // Lines whose message contains `text`.
  std::size_t count(std::string_view text) const {
    auto all = lines();
    return static_cast<std::size_t>(std::count_if(
        all.begin(), all.end(), [&](const Line& l) { return l.message.find(text) != std::string::npos; }));
  }

 private:
  struct Sink final : engine::log::Output {
    void write(engine::log::Level level, std::string_view logger, std::string_view message) override {
      std::lock_guard lock(mutex);
      lines.push_back(Line{level, std::string(logger), std::string(message), engine::current_thread_name()});
    }
    std::mutex mutex;
    std::vector<Line> lines;
  };
  std::shared_ptr<Sink> sink_;
};

}  // namespace quorvexia::runtime::testing
