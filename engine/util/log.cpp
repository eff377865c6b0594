#include "engine/util/log.hpp"

#include <cstdlib>
#include <map>
#include <mutex>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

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

struct Registry {
  std::mutex mutex;
  bool initialised = false;
  LevelFilter filter;
  std::shared_ptr<spdlog::sinks::sink> sink;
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
  reg.sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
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

void Logger::vlog(Level level, fmt::string_view format, fmt::format_args args) const {
  fmt::memory_buffer buffer;
  fmt::vformat_to(fmt::appender(buffer), format, args);
  write(level, std::string_view(buffer.data(), buffer.size()));
}

void Logger::write(Level level, std::string_view message) const {
  if (level == Level::Off) {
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
