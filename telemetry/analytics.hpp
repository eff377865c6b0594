#pragma once

// The run's analytics switches and usage flags: whether product usage events
// and crash reports may be sent (set from the preferences at start and when
// the user changes them), which features were used in this run (for the
// closing summary), and the one-time first-launch event, handed to the
// installed telemetry. Process-wide; every call is safe from any thread and
// never fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "telemetry/telemetry.hpp"

namespace quorvexia::telemetry::analytics {

// The features whose use is recorded; the value is the flag's position.
enum class UsageFeature : std::uint8_t {
  AudioInput,
  Midi,
  Osc,
  Ndi,
  Spout,
  AbletonLink,
  Timeline,
  CueList,
  BeamView,
  Macro,
};
inline constexpr int kUsageFeatureCount = 10;

// Where events go; nullptr stops sending. The telemetry must outlive its
// installation.
void install(Telemetry* telemetry);

void set_product_analytics_enabled(bool enabled);
bool product_analytics_enabled();
void set_crash_diagnostics_enabled(bool enabled);
bool crash_diagnostics_enabled();

// Sends the first-launch event through the installed telemetry when product
// analytics is on.
void capture_first_launch();

// Hands a usage event to the installed telemetry when product analytics is
// on; otherwise, or without a telemetry, it is dropped.
void capture(std::string_view event, const EventProperties& properties);

// Sends the session-ended event of the current session through the
// installed telemetry.
void capture_session_ended();

// The GPU the window draws with, as crash and error reports describe it:
// the back-end and device type in their debug form and the adapter's name.
struct GpuContext {
  std::string backend;
  std::string device_type;
  std::string adapter;
};
void set_gpu_context(std::string_view backend, std::string_view device_type, std::string_view adapter);
std::optional<GpuContext> gpu_context();

// Sets the feature's used flag for the rest of the run (never cleared).
void mark_feature_used(UsageFeature feature);
bool feature_used(UsageFeature feature);

}  // namespace quorvexia::telemetry::analytics
