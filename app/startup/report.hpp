#pragma once

// How the start-up project was chosen, as the readiness report tells it.
// Light on purpose: the web API's readiness watch holds one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvexia::app::startup {

// What the readiness report says about the start-up project.
enum class StartupOutcome : std::uint8_t {
  Default = 0,   // no project was asked for
  Loaded = 1,    // the asked-for project was loaded
  Fallback = 2,  // loading it failed; the default project is used instead
};

struct StartupReport {
  std::optional<std::filesystem::path> requested_path;
  std::optional<std::string> error;
  StartupOutcome outcome = StartupOutcome::Default;
  friend bool operator==(const StartupReport&, const StartupReport&) = default;
};

}  // namespace quorvexia::app::startup
