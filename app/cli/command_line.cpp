// Command-line grammar: early commands, launch flags and paths to open.

#include "app/cli/command_line.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace quorvexia::app::cli {

namespace {

constexpr std::string_view kPortPrefix = "--web-api-port=";
constexpr std::string_view kVirtualDacsPrefix = "--virtual-dacs=";
constexpr std::string_view kTimeoutPrefix = "--timeout=";

std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

const std::string* first_with_prefix(const Args& args, std::string_view prefix) {
  for (const auto& arg : args) {
    if (arg.starts_with(prefix)) return &arg;
  }
  return nullptr;
}

}  // namespace

const char* const kTokenUsage =
    "usage:\n"
    "  quorvexia auth token [--name NAME]   print a long-lived web API token\n"
    "\n"
    "Run it as the user Quorvexia runs as, with the same configuration directory.\n"
    "It works before first boot and through a running host. Pairing codes are issued to authenticated "
    "clients\n"
    "(POST /api/v1/app/pairing-code) and in Settings \xE2\x86\x92 Remote.";

bool has_arg(const Args& args, std::string_view arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

EarlyCommand classify(const Args& args) {
  if (has_arg(args, "--dump-openapi")) return DumpOpenApi{};
  if (args.empty() || args[0] != "auth") return NormalStart{};
  if (args.size() == 2 && args[1] == "token") return IssueToken{"command line"};
  if (args.size() == 4 && args[1] == "token" && args[2] == "--name") return IssueToken{args[3]};
  return TokenUsage{};
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> find_web_api_port(const Args& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::optional<std::string_view> offer;
    if (args[i].starts_with(kPortPrefix)) {
      offer = std::string_view(args[i]).substr(kPortPrefix.size());
    } else if (args[i] == "--web-api-port" && i + 1 < args.size()) {
      offer = args[i + 1];
    }
    if (offer) {
      if (auto port = parse_unsigned(*offer, 65535)) return static_cast<std::uint16_t>(*port);
    }
  }
  return std::nullopt;
}

std::expected<LaunchFlags, std::string> scan_flags(const Args& args) {
  LaunchFlags flags;
  flags.debug_socket = has_arg(args, "--debug-socket");
  flags.web_api_port = find_web_api_port(args);
  flags.web_no_auth = has_arg(args, "--web-no-auth");
  flags.headless = has_arg(args, "--headless");
  flags.uncapped_fps = has_arg(args, "--uncapped-fps");
  if (const std::string* arg = first_with_prefix(args, kVirtualDacsPrefix)) {
    auto parsed =
        runtime::dac::VirtualDacConfig::parse(std::string_view(*arg).substr(kVirtualDacsPrefix.size()));
    if (!parsed) return std::unexpected(parsed.error());
    flags.virtual_dacs = *parsed;
  }
  flags.in_window_menu = has_arg(args, kInWindowMenuFlag);
  flags.memory_diagnostics = has_arg(args, "--memory-diagnostics");
  if (const std::string* arg = first_with_prefix(args, kTimeoutPrefix)) {
    flags.timeout = parse_unsigned(std::string_view(*arg).substr(kTimeoutPrefix.size()), UINT64_MAX);
  }
  return flags;
}

std::vector<std::filesystem::path> collect_open_paths(const Args& args) {
  static constexpr std::array<std::string_view, 6> kOpenable = {".quor", ".ild",  ".png",
                                                                ".jpg",  ".jpeg", ".svg"};
  std::vector<std::filesystem::path> paths;
  bool skip_next = false;
  for (const auto& arg : args) {
    if (skip_next) {
      skip_next = false;
      continue;
    }
    if (arg == "--web-api-port") {
      skip_next = true;
      continue;
    }
    if (arg.starts_with("--")) continue;
    const std::filesystem::path path(arg);
    const std::string extension = ascii_lower(path.extension().string());
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
      if (extension == ".quor") paths.push_back(path);
      continue;
    }
    if (std::filesystem::is_directory(status) ||
        std::find(kOpenable.begin(), kOpenable.end(), extension) != kOpenable.end()) {
      paths.push_back(path);
    }
  }
  return paths;
}

}  // namespace quorvexia::app::cli
