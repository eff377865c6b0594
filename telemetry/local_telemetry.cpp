// The telemetry that sends nothing: crash reports stay on disk.

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"
#include "telemetry/telemetry.hpp"

namespace quorvexia::telemetry {

namespace {

namespace json = engine::json;

json::Value frame_json(const ExceptionFrame& frame) {
  json::Object o;
  o.push_back({"function", frame.function ? json::Value(*frame.function) : json::Value()});
  o.push_back({"file", frame.file ? json::Value(*frame.file) : json::Value()});
  o.push_back({"line", frame.line ? json::Value(static_cast<std::uint64_t>(*frame.line)) : json::Value()});
  return json::Value(std::move(o));
}

class LocalTelemetry final : public Telemetry {
 public:
  explicit LocalTelemetry(std::optional<std::filesystem::path> data_dir) : data_dir_(std::move(data_dir)) {}

  void init(const SessionStart& session) override {
    std::lock_guard lock(mutex_);
    session_ = session;
  }

  void capture_panic(const PanicReport& report) override {
    if (!data_dir_) return;
    json::Array frames;
    for (const auto& frame : report.frames) frames.push_back(frame_json(frame));
    json::Object o;
    o.push_back({"message", json::Value(report.message)});
    o.push_back({"thread", json::Value(report.thread)});
    o.push_back({"location", json::Value(report.location)});
    o.push_back({"frames", json::Value(std::move(frames))});
    const std::string line = json::to_text(json::Value(std::move(o))) + "\n";
    std::error_code ec;
    std::filesystem::create_directories(*data_dir_, ec);
    const auto path = *data_dir_ / "pending-panics.jsonl";
    std::lock_guard lock(mutex_);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
  }

  // Nothing is sent, so the reports stay where they are for a build that
  // may send them once the user allows it.
  void replay_pending_panics() override {}
  void capture_first_launch() override {}
  void capture_session_started() override {}
  void capture_session_ended() override {}
  void capture(std::string_view, const EventProperties&) override {}

 private:
  std::optional<std::filesystem::path> data_dir_;
  std::mutex mutex_;
  SessionStart session_;
};

}  // namespace

std::unique_ptr<Telemetry> make_local_telemetry(std::optional<std::filesystem::path> data_dir) {
  return std::make_unique<LocalTelemetry>(std::move(data_dir));
}

}  // namespace quorvexia::telemetry
