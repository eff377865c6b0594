#include "dac/session/reconnect_config.hpp"

namespace quorvexia::dac {

ReconnectPolicy ReconnectPolicy::make(ReconnectConfig config, ReconnectTarget target) {
  ReconnectPolicy policy;
  policy.target = std::move(target);
  policy.max_retries = config.max_retries;
  policy.backoff = config.backoff;
  policy.on_disconnect = std::make_shared<engine::Guarded<DisconnectHook>>(std::move(config.on_disconnect));
  policy.on_reconnect = std::make_shared<engine::Guarded<ReconnectHook>>(std::move(config.on_reconnect));
  return policy;
}

}  // namespace quorvexia::dac
