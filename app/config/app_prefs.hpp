#pragma once

// The application preferences of prefs.json, as far as the start-up, the
// session identity and the web API's paired devices use them.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/fwd.hpp"

namespace quorvexia::app {

// A device allowed to use the web API: only the SHA-256 of its token is kept.
struct PairedDevice {
  std::string name;
  std::string token_sha256_hex;
  std::uint64_t created_at_unix = 0;
  std::uint64_t last_seen_unix = 0;
  friend bool operator==(const PairedDevice&, const PairedDevice&) = default;
};

struct WebApiPrefs {
  bool enabled = false;
  std::uint16_t port = 9620;
  bool allow_lan = true;
  std::vector<PairedDevice> paired_devices;
  friend bool operator==(const WebApiPrefs&, const WebApiPrefs&) = default;
};

struct AppPrefs {
  std::optional<std::string> device_id;
  std::optional<std::string> install_id;
  std::optional<std::int64_t> first_launch_at;
  std::uint32_t session_count = 0;
  bool pending_first_launch = false;
  bool analytics_enabled = false;
  bool crash_diagnostics_enabled = false;
  WebApiPrefs web_api;
  friend bool operator==(const AppPrefs&, const AppPrefs&) = default;
};

engine::json::Status read_json(engine::json::Reader& r, const engine::json::Value& v, PairedDevice& out);
void write_json(engine::json::Writer& w, const PairedDevice& x);
engine::json::Status read_json(engine::json::Reader& r, const engine::json::Value& v, WebApiPrefs& out);
void write_json(engine::json::Writer& w, const WebApiPrefs& x);
engine::json::Status read_json(engine::json::Reader& r, const engine::json::Value& v, AppPrefs& out);
void write_json(engine::json::Writer& w, const AppPrefs& x);

}  // namespace quorvexia::app
