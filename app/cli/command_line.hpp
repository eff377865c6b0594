#pragma once

// The command line: the early commands that end before the program starts,
// the launch flags that change this one launch, and the paths to open.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/dac/virtual_dac.hpp"

namespace quorvexia::app::cli {

using Args = std::vector<std::string>;  // the arguments after the program name

// What the arguments ask for before anything else starts.
struct DumpOpenApi {};
struct IssueToken {
  std::string name;  // "command line" without --name
};
struct TokenUsage {};
struct NormalStart {};
using EarlyCommand = std::variant<DumpOpenApi, IssueToken, TokenUsage, NormalStart>;

EarlyCommand classify(const Args& args);

// The usage text of `auth`, without a final line break.
extern const char* const kTokenUsage;

struct LaunchFlags {
  bool headless = false;
  std::optional<std::uint16_t> web_api_port;
  bool web_no_auth = false;
  bool uncapped_fps = false;
  std::optional<runtime::dac::VirtualDacConfig> virtual_dacs;
  bool in_window_menu = false;
  bool memory_diagnostics = false;
  std::optional<std::uint64_t> timeout;  // whole seconds
  bool debug_socket = false;
};

// The toolkit-menu flag: the window draws its menu bar inside itself.
inline constexpr const char* kInWindowMenuFlag = "--in-window-menu";

// Scans every flag; the error is the text printed after "--virtual-dacs: "
// for a value the parser refuses.
std::expected<LaunchFlags, std::string> scan_flags(const Args& args);

// The first offered --web-api-port value that is an unsigned 16-bit decimal.
std::optional<std::uint16_t> find_web_api_port(const Args& args);

// An unsigned decimal with an optional leading '+'; nothing for any other
// text (signs, blanks, empty, out of range).
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);

// The files and folders named on the command line that this launch opens.
std::vector<std::filesystem::path> collect_open_paths(const Args& args);

bool has_arg(const Args& args, std::string_view arg);

}  // namespace quorvexia::app::cli
