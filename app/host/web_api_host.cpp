// The web API host without a server: the start-up token and empty polls.

#include "app/host/web_api_host.hpp"

#include "runtime/pipeline/command/tokens.hpp"

namespace quorvexia::app {

WebApiHost::WebApiHost(Frontend frontend, std::filesystem::path config_dir, WebApiPrefs prefs,
                       std::optional<std::uint16_t> port, bool no_auth)
    : frontend_(std::move(frontend)), startup_token_(runtime::next_clip_edit_token()) {
  (void)config_dir, (void)prefs, (void)port, (void)no_auth;
}

void WebApiHost::poll_admin(PrefsManager&, engine::config_file::ConfigFile<AppPrefs>&) {}

std::vector<BridgeUiAction> WebApiHost::poll(ShowLink&, const runtime::PipelineState&, PrefsManager&,
                                             ControlLearnManager&, library::Library*) {
  return {};
}

void WebApiHost::apply_events(PrefsManager&) {}

}  // namespace quorvexia::app
