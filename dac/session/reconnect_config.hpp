// Reconnection settings: ReconnectConfig as a caller puts it into the session
// settings, and ReconnectPolicy, what the scheduler thread uses. The hooks sit
// in shared slots so the application may install or replace them at any time;
// the scheduler takes a hook out, calls it without holding the slot's lock and
// puts it back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "dac/discovery/dac.hpp"
#include "dac/time/clock.hpp"
#include "engine/util/guarded.hpp"

namespace quorvexia::dac {

using DisconnectHook = std::function<void(const Error&)>;
using ReconnectHook = std::function<void(const DacInfo&)>;

struct ReconnectConfig {
  std::optional<std::uint32_t> max_retries;  // absent: no limit
  Duration backoff{};                        // the fixed wait between attempts
  DisconnectHook on_disconnect;              // called when the device is found lost
  ReconnectHook on_reconnect;                // called when a replacement is connected
};

template <class Hook>
using HookSlot = std::shared_ptr<engine::Guarded<Hook>>;

struct ReconnectPolicy {
  ReconnectTarget target;
  std::optional<std::uint32_t> max_retries;
  Duration backoff{};
  HookSlot<DisconnectHook> on_disconnect;
  HookSlot<ReconnectHook> on_reconnect;

  // Copies the limits and wraps each hook in its own slot; no defaults.
  static ReconnectPolicy make(ReconnectConfig config, ReconnectTarget target);
};

// Takes the hook out of its slot, calls it without the lock, and puts it
// back, replacing whatever was installed meanwhile.
template <class Hook, class... Args>
void call_hook(const HookSlot<Hook>& slot, Args&&... args) {
  if (!slot) return;
  Hook hook = std::exchange(*slot->lock(), Hook{});
  // A hook installed into an empty slot meanwhile stays.
  if (!hook) return;
  hook(std::forward<Args>(args)...);
  *slot->lock() = std::move(hook);
}

}  // namespace quorvexia::dac
