// Diagnostic texts of the DMX, LTC and audio-channel preference blocks, as
// logs show them: the type name and each field in order,
// "DmxPrefs { enabled: true, interface: \"eth0\" }"; an unset value is none.
#pragma once

#include <string>

#include "engine/config_file/app_prefs.hpp"

namespace quorvexia::engine::config_file {

std::string debug_string(const DmxPrefs& dmx);
std::string debug_string(const LtcPrefs& ltc);
std::string debug_string(const AudioChannelConfig& channel);

}  // namespace quorvexia::engine::config_file
