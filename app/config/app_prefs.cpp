// JSON form of the application preferences.

#include "app/config/app_prefs.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::app {

namespace json = engine::json;

namespace {

bool is_zero(const std::uint32_t& v) { return v == 0; }
bool is_false(const bool& v) { return !v; }

const auto kPairedDevice =
    json::record<PairedDevice>("PairedDevice", json::field("name", &PairedDevice::name),
                               json::field("token_sha256_hex", &PairedDevice::token_sha256_hex),
                               json::field("created_at_unix", &PairedDevice::created_at_unix),
                               json::field("last_seen_unix", &PairedDevice::last_seen_unix));

const auto kWebApiPrefs = json::record<WebApiPrefs>(
    "WebApiPrefs", json::field("enabled", &WebApiPrefs::enabled), json::field("port", &WebApiPrefs::port),
    json::field("allow_lan", &WebApiPrefs::allow_lan),
    json::field("paired_devices", &WebApiPrefs::paired_devices));

const auto kAppPrefs = json::record<AppPrefs>(
    "AppPrefs", json::field("device_id", &AppPrefs::device_id).skip_if(json::is_none<std::string>),
    json::field("install_id", &AppPrefs::install_id).skip_if(json::is_none<std::string>),
    json::field("first_launch_at", &AppPrefs::first_launch_at).skip_if(json::is_none<std::int64_t>),
    json::field("session_count", &AppPrefs::session_count).skip_if(is_zero),
    json::field("pending_first_launch", &AppPrefs::pending_first_launch).skip_if(is_false),
    json::field("analytics_enabled", &AppPrefs::analytics_enabled),
    json::field("crash_diagnostics_enabled", &AppPrefs::crash_diagnostics_enabled),
    json::field("web_api", &AppPrefs::web_api));

}  // namespace

json::Status read_json(json::Reader& r, const json::Value& v, PairedDevice& out) {
  return json::read_record(r, v, out, kPairedDevice);
}
void write_json(json::Writer& w, const PairedDevice& x) { json::write_record(w, x, kPairedDevice); }
json::Status read_json(json::Reader& r, const json::Value& v, WebApiPrefs& out) {
  return json::read_record(r, v, out, kWebApiPrefs);
}
void write_json(json::Writer& w, const WebApiPrefs& x) { json::write_record(w, x, kWebApiPrefs); }
json::Status read_json(json::Reader& r, const json::Value& v, AppPrefs& out) {
  return json::read_record(r, v, out, kAppPrefs);
}
void write_json(json::Writer& w, const AppPrefs& x) { json::write_record(w, x, kAppPrefs); }

}  // namespace quorvexia::app
