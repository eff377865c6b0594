#pragma once

// The application preferences of prefs.json: the engine's record, under the
// names the start-up, the session identity and the web API use.

#include "engine/config_file/app_prefs.hpp"

namespace quorvexia::app {

using AppPrefs = engine::config_file::AppPrefs;
using PairedDevice = engine::config_file::PairedDevice;
using WebApiPrefs = engine::config_file::WebApiPrefs;

}  // namespace quorvexia::app
