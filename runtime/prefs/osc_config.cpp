// The stored form of the OSC configuration: {"mappings": [...], "connection":
// {"enabled", "input_port", "output_host", "output_port"}}, every key
// optional. Ports are 16-bit: a larger number is refused, not wrapped.

#include "runtime/prefs/osc_config.hpp"

#include "engine/clip/debug_text.hpp"
#include "engine/json/error.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;

namespace {

const auto kOscPrefs = json::record<OscPrefs>(
    "OscPrefs", json::field("enabled", &OscPrefs::enabled), json::field("input_port", &OscPrefs::input_port),
    json::field("output_host", &OscPrefs::output_host), json::field("output_port", &OscPrefs::output_port));

const auto kOscConfig = json::record<OscConfig>("OscConfig", json::field("mappings", &OscConfig::mappings),
                                                json::field("connection", &OscConfig::connection));

}  // namespace

QV_JSON_DEFINE(OscPrefs, kOscPrefs);
QV_JSON_DEFINE(OscConfig, kOscConfig);

std::string_view default_osc_output_host() { return "127.0.0.1"; }

std::string debug_string(const OscPrefs& prefs) {
  namespace clip = engine::clip;
  return clip::debug_record("OscPrefs",
                            {{"enabled", clip::debug_text(prefs.enabled)},
                             {"input_port", clip::debug_text(std::uint64_t{prefs.input_port})},
                             {"output_host", engine::json::quote_debug(prefs.output_host)},
                             {"output_port", clip::debug_text(std::uint64_t{prefs.output_port})}});
}

}  // namespace quorvexia::runtime
