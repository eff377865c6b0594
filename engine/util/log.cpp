#include "engine/util/log.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/util/ring_channel.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::engine::log {

namespace {

constexpr std::string_view blanks = " \t\r\n";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != b[i]) {
      return false;
    }
  }
  return true;
}

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::Trace:
      return spdlog::level::trace;
    case Level::Debug:
      return spdlog::level::debug;
    case Level::Info:
      return spdlog::level::info;
    case Level::Warn:
      return spdlog::level::warn;
    case Level::Error:
      return spdlog::level::err;
    case Level::Off:
      break;
  }
  return spdlog::level::off;
}

// Whether `target` names `name` or one of the modules below it.
bool covers(std::string_view target, std::string_view name) {
  if (!name.starts_with(target)) {
    return false;
  }
  return name.size() == target.size() || name.substr(target.size()).starts_with("::");
}

Level from_spdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
      return Level::Trace;
    case spdlog::level::debug:
      return Level::Debug;
    case spdlog::level::info:
      return Level::Info;
    case spdlog::level::warn:
      return Level::Warn;
    case spdlog::level::err:
    case spdlog::level::critical:
      return Level::Error;
    default:
      return Level::Off;
  }
}

// The one sink every logger writes to: standard error, or the output set
// with set_output.
class OutputSink final : public spdlog::sinks::sink {
 public:
  OutputSink() : stderr_(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {}

  void log(const spdlog::details::log_msg& msg) override {
    std::shared_ptr<Output> output;
    {
      std::lock_guard lock(mutex_);
      output = output_;
    }
    if (!output) {
      stderr_->log(msg);
      return;
    }
    std::lock_guard lock(write_mutex_);
    output->write(from_spdlog(msg.level), std::string_view(msg.logger_name.data(), msg.logger_name.size()),
                  std::string_view(msg.payload.data(), msg.payload.size()));
  }
  void flush() override { stderr_->flush(); }
  void set_pattern(const std::string& pattern) override { stderr_->set_pattern(pattern); }
  void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
    stderr_->set_formatter(std::move(formatter));
  }

  void set_output(std::shared_ptr<Output> output) {
    std::lock_guard lock(mutex_);
    output_ = std::move(output);
  }

 private:
  std::shared_ptr<spdlog::sinks::sink> stderr_;
  std::mutex mutex_;
  std::mutex write_mutex_;  // an output never sees two writes at once
  std::shared_ptr<Output> output_;
};

struct Registry {
  std::mutex mutex;
  bool initialised = false;
  LevelFilter filter;
  std::shared_ptr<OutputSink> sink;
  std::map<std::string, std::unique_ptr<detail::LoggerState>, std::less<>> states;
  std::map<std::string, Logger, std::less<>> loggers;
};

// Never destroyed, so logging keeps working while statics are torn down.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

// Call with the registry lock held; returns the ignored directives.
std::vector<std::string> init_locked(Registry& reg) {
  if (reg.initialised) {
    return {};
  }
  reg.initialised = true;
  reg.sink = std::make_shared<OutputSink>();
  reg.sink->set_pattern("[%Y-%m-%dT%H:%M:%S.%e%z %^%l%$ %n] %v");
  const char* spec = std::getenv(filter_env_var);
  ParsedFilter parsed = parse_filter(spec ? spec : "");
  reg.filter = std::move(parsed.filter);
  return std::move(parsed.ignored);
}

void report_ignored(const std::vector<std::string>& ignored) {
  if (ignored.empty()) {
    return;
  }
  static const Logger& self = get("quorvexia_engine::util::log");
  for (const auto& directive : ignored) {
    self.warn("ignoring unreadable log filter directive \"{}\" in {}", directive, filter_env_var);
  }
}

}  // namespace

std::optional<Level> parse_level(std::string_view text) {
  text = trim(text);
  static constexpr std::pair<std::string_view, Level> names[] = {
      {"trace", Level::Trace},  {"debug", Level::Debug}, {"info", Level::Info}, {"warn", Level::Warn},
      {"warning", Level::Warn}, {"error", Level::Error}, {"off", Level::Off},
  };
  for (const auto& [name, level] : names) {
    if (equals_ignore_case(text, name)) {
      return level;
    }
  }
  return std::nullopt;
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Trace:
      return "trace";
    case Level::Debug:
      return "debug";
    case Level::Info:
      return "info";
    case Level::Warn:
      return "warn";
    case Level::Error:
      return "error";
    case Level::Off:
      break;
  }
  return "off";
}

Level LevelFilter::level_for(std::string_view logger_name) const {
  Level level = default_level;
  std::size_t best = 0;
  bool found = false;
  for (const auto& [target, target_level] : targets) {
    if (covers(target, logger_name) && (!found || target.size() >= best)) {
      level = target_level;
      best = target.size();
      found = true;
    }
  }
  return level;
}

ParsedFilter parse_filter(std::string_view spec) {
  ParsedFilter out;
  auto set_target = [&](std::string_view target, Level level) {
    for (auto& [name, existing] : out.filter.targets) {
      if (name == target) {
        existing = level;
        return;
      }
    }
    out.filter.targets.emplace_back(std::string(target), level);
  };
  while (!spec.empty()) {
    const auto comma = spec.find(',');
    const std::string_view raw = spec.substr(0, comma);
    spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
    const std::string_view directive = trim(raw);
    if (directive.empty()) {
      continue;
    }
    const auto eq = directive.find('=');
    if (eq == std::string_view::npos) {
      if (auto level = parse_level(directive)) {
        out.filter.default_level = *level;
      } else if (directive.find_first_of(blanks) == std::string_view::npos) {
        set_target(directive, Level::Trace);
      } else {
        out.ignored.emplace_back(directive);
      }
      continue;
    }
    const std::string_view target = trim(directive.substr(0, eq));
    const auto level = parse_level(directive.substr(eq + 1));
    if (target.empty() || !level || target.find_first_of(blanks) != std::string_view::npos) {
      out.ignored.emplace_back(directive);
      continue;
    }
    set_target(target, *level);
  }
  return out;
}

struct LoggerAccess {
  static Logger make(detail::LoggerState* state) { return Logger(state); }
};

// ---- the real-time path ----------------------------------------------------------

namespace {

thread_local bool t_realtime = false;

class RealtimeQueue;
std::atomic<RealtimeQueue*> g_realtime_queue{nullptr};

struct QueuedRecord {
  detail::LoggerState* logger = nullptr;
  Level level = Level::Off;
  std::uint16_t length = 0;
  char text[kRealtimeRecordBytes];
};

// The queue real-time threads log into and the thread that writes it out.
// Made on the first mark_realtime_thread; its destructor, at exit, writes
// what is left and stops the writer.
class RealtimeQueue {
 public:
  RealtimeQueue() : channel_(make_ring_channel<QueuedRecord>(kRealtimeQueueRecords)) {
    writer_ = spawn_named("log writer", [this](std::stop_token stop) { run(stop); });
  }
  ~RealtimeQueue() {
    g_realtime_queue.store(nullptr, std::memory_order_release);
    writer_.request_stop();
    writer_.join();
  }

  // Never waits: a full queue drops the record and counts it.
  void push(QueuedRecord& record) {
    if (channel_.first.try_send(std::move(record)))
      queued_.fetch_add(1, std::memory_order_relaxed);
    else
      dropped_.fetch_add(1, std::memory_order_relaxed);
  }

  std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

  void flush() {
    const std::uint64_t target = queued_.load(std::memory_order_relaxed);
    while (written_.load(std::memory_order_acquire) < target || reported_.load() < dropped())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  void run(const std::stop_token& stop) {
    for (;;) {
      bool wrote = false;
      while (auto record = channel_.second.try_receive()) {
        const std::string_view text(record->text, record->length);
        record->logger->backend->log(to_spdlog(record->level),
                                     spdlog::string_view_t(text.data(), text.size()));
        written_.fetch_add(1, std::memory_order_release);
        wrote = true;
      }
      report_drops();
      if (stop.stop_requested() && channel_.second.size() == 0) return;
      if (!wrote) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void report_drops() {
    const std::uint64_t dropped = this->dropped();
    const std::uint64_t reported = reported_.load();
    if (dropped == reported) return;
    static const Logger& self = get("quorvexia_engine::util::log");
    self.warn("{} log records from real-time threads were dropped: the queue of {} was full",
              dropped - reported, kRealtimeQueueRecords);
    reported_.store(dropped);
  }

  std::pair<RingSender<QueuedRecord>, RingReceiver<QueuedRecord>> channel_;
  std::atomic<std::uint64_t> queued_{0};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> reported_{0};
  std::jthread writer_;
};

RealtimeQueue& realtime_queue() {
  static RealtimeQueue queue;
  g_realtime_queue.store(&queue, std::memory_order_release);
  return queue;
}

// Formats into a queued record, cutting a text that does not fit.
void enqueue(detail::LoggerState* state, Level level, fmt::string_view format, fmt::format_args args) {
  RealtimeQueue* queue = g_realtime_queue.load(std::memory_order_acquire);
  if (queue == nullptr) return;
  QueuedRecord record;
  record.logger = state;
  record.level = level;
  const auto result = fmt::vformat_to_n(record.text, kRealtimeRecordBytes, format, args);
  std::size_t length = std::min(result.size, kRealtimeRecordBytes);
  if (result.size > kRealtimeRecordBytes) {
    std::memcpy(record.text + kRealtimeRecordBytes - 3, "...", 3);
    length = kRealtimeRecordBytes;
  }
  record.length = static_cast<std::uint16_t>(length);
  queue->push(record);
}

}  // namespace

void mark_realtime_thread() {
  init();
  realtime_queue();
  t_realtime = true;
}

bool is_realtime_thread() { return t_realtime; }

std::uint64_t dropped_records() {
  RealtimeQueue* queue = g_realtime_queue.load(std::memory_order_acquire);
  return queue == nullptr ? 0 : queue->dropped();
}

void flush() {
  if (RealtimeQueue* queue = g_realtime_queue.load(std::memory_order_acquire)) queue->flush();
}

void set_output(std::shared_ptr<Output> output) {
  init();
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.sink->set_output(std::move(output));
}

void Logger::vlog(Level level, fmt::string_view format, fmt::format_args args) const {
  if (t_realtime) {
    enqueue(state_, level, format, args);
    return;
  }
  fmt::memory_buffer buffer;
  fmt::vformat_to(fmt::appender(buffer), format, args);
  write(level, std::string_view(buffer.data(), buffer.size()));
}

void Logger::write(Level level, std::string_view message) const {
  if (level == Level::Off) {
    return;
  }
  if (t_realtime) {
    enqueue(state_, level, "{}", fmt::make_format_args(message));
    return;
  }
  state_->backend->log(to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
}

void init() {
  auto& reg = registry();
  std::vector<std::string> ignored;
  {
    std::lock_guard lock(reg.mutex);
    ignored = init_locked(reg);
  }
  report_ignored(ignored);
}

const Logger& get(std::string_view name) {
  auto& reg = registry();
  std::vector<std::string> ignored;
  const Logger* logger = nullptr;
  {
    std::lock_guard lock(reg.mutex);
    ignored = init_locked(reg);
    auto it = reg.loggers.find(name);
    if (it == reg.loggers.end()) {
      auto backend = std::make_shared<spdlog::logger>(std::string(name), reg.sink);
      // Filtering happens in Logger; the back-end passes everything on.
      backend->set_level(spdlog::level::trace);
      auto state = std::make_unique<detail::LoggerState>(std::string(name), reg.filter.level_for(name),
                                                         std::move(backend));
      it = reg.loggers.emplace(std::string(name), LoggerAccess::make(state.get())).first;
      reg.states.emplace(std::string(name), std::move(state));
    }
    logger = &it->second;
  }
  report_ignored(ignored);
  return *logger;
}

std::vector<std::string> set_filter(std::string_view spec) {
  auto& reg = registry();
  ParsedFilter parsed = parse_filter(spec);
  std::vector<std::string> env_ignored;
  {
    std::lock_guard lock(reg.mutex);
    env_ignored = init_locked(reg);
    reg.filter = std::move(parsed.filter);
    for (auto& [name, logger] : reg.loggers) {
      logger.set_level(reg.filter.level_for(name));
    }
  }
  report_ignored(env_ignored);
  return std::move(parsed.ignored);
}

}  // namespace quorvexia::engine::log
