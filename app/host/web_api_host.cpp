// The web API host: its configuration, the server it starts, the start-up
// token; the polls are empty until the host bridge exists.

#include "app/host/web_api_host.hpp"

#include "app/web_api/auth.hpp"
#include "runtime/pipeline/command/tokens.hpp"

namespace quorvexia::app {

web_api::AuthState WebApiHost::auth_state_for(const WebApiPrefs& prefs) {
  web_api::AuthState auth;
  for (const auto& device : prefs.paired_devices) {
    if (const auto digest = web_api::decode_digest_hex(device.token_sha256_hex))
      auth.device_tokens.push_back(web_api::TokenEntry{device.name, *digest});
  }
  return auth;
}

namespace {

web_api::WebApiServer start(web_api::Frontend frontend, web_api::WebApiConfig config,
                            web_api::AuthState auth) {
  auto [server, channels] =
      web_api::WebApiServer::with_channels(std::move(frontend), config, std::move(auth));
  web_api::spawn(std::move(channels));
  return std::move(server);
}

}  // namespace

web_api::WebApiConfig WebApiHost::config_for(const WebApiPrefs& prefs, std::optional<std::uint16_t> port,
                                             bool no_auth) {
  return web_api::WebApiConfig{port.value_or(prefs.port), port.has_value() || prefs.enabled, prefs.allow_lan,
                               no_auth};
}

WebApiHost::WebApiHost(web_api::Frontend frontend, std::filesystem::path config_dir, const WebApiPrefs& prefs,
                       std::optional<std::uint16_t> port, bool no_auth)
    : port_(port),
      no_auth_(no_auth),
      server_(start(std::move(frontend), config_for(prefs, port, no_auth), auth_state_for(prefs))),
      startup_token_(runtime::next_clip_edit_token()) {
  (void)config_dir;
}

void WebApiHost::reconfigure(const WebApiPrefs& prefs) {
  server_.set_config(config_for(prefs, port_, no_auth_));
}

void WebApiHost::poll_admin(PrefsManager&, engine::config_file::ConfigFile<AppPrefs>&) {}

std::vector<BridgeUiAction> WebApiHost::poll(ShowLink&, const runtime::PipelineState&, PrefsManager&,
                                             ControlLearnManager&, library::Library*) {
  return {};
}

void WebApiHost::apply_events(PrefsManager&) {}

}  // namespace quorvexia::app
