// Diagnostic texts of preference blocks.
#include "engine/config_file/prefs_debug.hpp"

#include "engine/clip/debug_text.hpp"
#include "engine/json/error.hpp"

namespace quorvexia::engine::config_file {

namespace {

std::string optional_text(const std::optional<std::string>& text) {
  return text ? json::quote_debug(*text) : std::string("none");
}

}  // namespace

std::string debug_string(const DmxPrefs& dmx) {
  return clip::debug_record(
      "DmxPrefs", {{"enabled", clip::debug_text(dmx.enabled)}, {"interface", optional_text(dmx.interface)}});
}

std::string debug_string(const LtcPrefs& ltc) {
  return clip::debug_record(
      "LtcPrefs",
      {{"device_id", optional_text(ltc.device_id)},
       {"frame_rate_override",
        ltc.frame_rate_override ? std::string(name(*ltc.frame_rate_override)) : std::string("none")},
       {"channel", clip::debug_text(ltc.channel)},
       {"freewheel_ms", clip::debug_text(ltc.freewheel_ms)},
       {"keep_running_on_loss", clip::debug_text(ltc.keep_running_on_loss)}});
}

std::string debug_string(const AudioChannelConfig& channel) {
  return clip::debug_record("AudioChannelConfig", {{"gate", clip::debug_text(channel.gate)},
                                                   {"limit", clip::debug_text(channel.limit)}});
}

}  // namespace quorvexia::engine::config_file
