// Formatting and keeping of log records, and the lifecycle files.

#include "telemetry/lifecycle_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <span>

#include <fmt/format.h>

#include "engine/config_file/dirs.hpp"
#include "engine/util/utf8.hpp"
#include "engine/util/whole_file.hpp"

namespace quorvexia::telemetry {

namespace {

namespace fs = std::filesystem;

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

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool contains_any(std::string_view text, std::span<const std::string_view> needles) {
  return std::ranges::any_of(needles, [&](std::string_view n) { return text.find(n) != std::string_view::npos; });
}

// Phrases of the runtime's DAC session records worth keeping.
constexpr std::array<std::string_view, 11> kSessionPhrases{
    "opening", "failed to open", "failed to start", "ready", "disconnected", "reconnected",
    "stop requested", "stopped", "joining finished", "joined finished", "did not stop in time"};
// Driver events of the DAC library worth keeping.
constexpr std::array<std::string_view, 10> kDriverPhrases{
    "open", "claim", "set-alt", "set_alt", "alternate setting", "close", "drop", "release", "disconnect",
    "reconnect"};
// The DAC library's loggers are named below this.
constexpr std::string_view kDacLibraryTarget = "quorvexia_dac";

// Whether the target, read with "-" as "_", names the DAC library; checked
// in place, as every record passes here.
bool names_dac_library(std::string_view target) {
  const std::string_view needle = kDacLibraryTarget;
  for (std::size_t at = 0; at + needle.size() <= target.size(); ++at) {
    bool match = true;
    for (std::size_t i = 0; i < needle.size() && match; ++i) {
      const char c = target[at + i];
      match = c == needle[i] || (needle[i] == '_' && c == '-');
    }
    if (match) return true;
  }
  return false;
}

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::uint64_t file_size_or_zero(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

void append_and_sync(const fs::path& path, std::string_view line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::string text(line);
  text.push_back('\n');
  std::size_t done = 0;
  while (done < text.size()) {
    const auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == text.size()) ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string LifecycleLog::format(engine::log::Level level, std::string_view target,
                                 std::string_view message) {
  return fmt::format("[{}] {}: {}", level_text(level), target, message);
}

void LifecycleLog::write(engine::log::Level level, std::string_view logger, std::string_view message) {
  // Room for the line break up front: one allocation for the line.
  std::string line;
  line.reserve(level_text(level).size() + logger.size() + message.size() + 6);
  fmt::format_to(std::back_inserter(line), "[{}] {}: {}", level_text(level), logger, message);
  {
    std::lock_guard lock(mutex_);
    if (lines_.size() >= kKeptLines) lines_.pop_front();
    lines_.push_back(line);
  }
  // On disk before it is printed, so a crash right after keeps it.
  if (is_lifecycle_record(logger, message)) append_lifecycle_line(line);
  line.push_back('\n');
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

std::vector<std::string> LifecycleLog::lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::string LifecycleLog::snapshot() const {
  std::string out;
  std::lock_guard lock(mutex_);
  std::size_t size = 0;
  for (const auto& line : lines_) size += line.size() + 1;
  out.reserve(size);
  for (const auto& line : lines_) {
    if (&line != &lines_.front()) out.push_back('\n');
    out += line;
  }
  return out;
}

const std::shared_ptr<LifecycleLog>& process_lifecycle_log() {
  static const auto log = std::make_shared<LifecycleLog>();
  return log;
}

bool is_lifecycle_record(std::string_view target, std::string_view message) {
  if (message.starts_with("Graphics ")) return true;
  if (message.starts_with("[DAC Session]")) return contains_any(ascii_lower(message), kSessionPhrases);
  if (!names_dac_library(target)) return false;
  return contains_any(ascii_lower(message), kDriverPhrases);
}

std::string_view file_cut(std::string_view line, std::string& buffer) {
  if (line.size() <= kCapturedLineLimit) return line;
  std::size_t cut = kCapturedLineLimit - kTruncatedMark.size();
  while (cut > 0 && is_utf8_continuation(line[cut])) --cut;
  buffer.assign(line.substr(0, cut));
  buffer += kTruncatedMark;
  return buffer;
}

void append_lifecycle_line(std::string_view line) {
  auto dir = engine::config_file::data_dir();
  if (!dir) return;
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return;
  std::string buffer;
  const std::string_view text = file_cut(line, buffer);
  const auto current = *dir / kLifecycleFile;
  if (file_size_or_zero(current) + text.size() + 1 > kLifecycleFileLimit) {
    if (!rotate_current_to_previous(*dir)) return;
  }
  append_and_sync(current, text);
}

std::expected<void, std::error_code> rotate_current_to_previous(const fs::path& dir) {
  const auto current = dir / kLifecycleFile;
  std::error_code ec;
  const auto status = fs::status(current, ec);
  if (ec || !fs::exists(status)) return {};
  const auto size = fs::file_size(current, ec);
  if (ec) return std::unexpected(ec);
  if (size == 0) return {};
  const auto previous = dir / kPreviousLifecycleFile;
  fs::remove(previous, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(ec);
  fs::rename(current, previous, ec);
  if (ec) return std::unexpected(ec);
  return {};
}

std::expected<void, std::error_code> push_file_section(std::vector<std::string>& sections,
                                                       std::string_view title, const fs::path& path) {
  auto text = engine::read_whole_file(path, engine::kSettingsFileLimit);
  if (!text) {
    const auto& e = text.error();
    if (e.kind == engine::WholeFileError::Kind::System && e.system_error == ENOENT) return {};
    if (e.kind == engine::WholeFileError::Kind::System) return std::unexpected(std::error_code(e.system_error, std::generic_category()));
    return std::unexpected(std::make_error_code(std::errc::io_error));
  }
  if (!engine::is_valid_utf8(*text)) return std::unexpected(std::make_error_code(std::errc::illegal_byte_sequence));
  const std::string_view body = engine::trim_trailing_unicode_whitespace(*text);
  if (engine::trim_unicode_whitespace(body).empty()) return {};
  sections.push_back(fmt::format("{}\n{}", title, body));
  return {};
}

void init_lifecycle_files() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto dir = engine::config_file::data_dir();
    if (!dir) return;
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return;
    [[maybe_unused]] const auto rotated = rotate_current_to_previous(*dir);
  });
}

}  // namespace quorvexia::telemetry
