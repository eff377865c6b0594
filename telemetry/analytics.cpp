// The run's analytics switches and usage flags.

#include "telemetry/analytics.hpp"

#include <atomic>
#include <mutex>

namespace quorvexia::telemetry::analytics {

namespace {

std::atomic<Telemetry*> g_telemetry{nullptr};
std::atomic<bool> g_product{false};
std::atomic<bool> g_crash{false};
std::atomic<std::uint32_t> g_features{0};

std::mutex g_gpu_mutex;
std::optional<GpuContext> g_gpu;

std::uint32_t bit(UsageFeature feature) { return std::uint32_t{1} << static_cast<unsigned>(feature); }

}  // namespace

void install(Telemetry* telemetry) { g_telemetry.store(telemetry); }

void set_product_analytics_enabled(bool enabled) { g_product.store(enabled); }
bool product_analytics_enabled() { return g_product.load(); }
void set_crash_diagnostics_enabled(bool enabled) { g_crash.store(enabled); }
bool crash_diagnostics_enabled() { return g_crash.load(); }

void capture_first_launch() {
  if (!g_product.load()) return;
  if (Telemetry* telemetry = g_telemetry.load()) telemetry->capture_first_launch();
}

void capture_session_ended() {
  if (Telemetry* telemetry = g_telemetry.load()) telemetry->capture_session_ended();
}

void capture(std::string_view event, const EventProperties& properties) {
  if (!g_product.load()) return;
  if (Telemetry* telemetry = g_telemetry.load()) telemetry->capture(event, properties);
}

void set_gpu_context(std::string_view backend, std::string_view device_type, std::string_view adapter) {
  std::lock_guard lock(g_gpu_mutex);
  g_gpu = GpuContext{std::string(backend), std::string(device_type), std::string(adapter)};
}

std::optional<GpuContext> gpu_context() {
  std::lock_guard lock(g_gpu_mutex);
  return g_gpu;
}

void mark_feature_used(UsageFeature feature) { g_features.fetch_or(bit(feature)); }
bool feature_used(UsageFeature feature) { return (g_features.load() & bit(feature)) != 0; }

}  // namespace quorvexia::telemetry::analytics
