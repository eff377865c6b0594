#include "dac/audio/host_access.hpp"

#include <algorithm>

#include "dac/audio/alsa.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::audio {

namespace {

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia_dac::audio::host_access");
  return l;
}

// Waits are cut into slices so that a time-out measured on an injected
// clock is noticed without a wake-up from the holder.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

}  // namespace

HostSession::~HostSession() {
  if (access_) access_->release();
}

Result<HostSession> HostAccess::session() {
  const Instant deadline = clock_->now() + kBusyTimeout;
  std::unique_lock lock(mutex_);
  ++waiting_;
  while (busy_) {
    const Instant now = clock_->now();
    if (now >= deadline) {
      --waiting_;
      return fail(Error::disconnected(
          fmt::format("AVB audio host busy for over {}s (a driver call may be hung)",
                      std::chrono::duration_cast<std::chrono::seconds>(kBusyTimeout).count())));
    }
    released_.wait_for(lock, std::min<Duration>(deadline - now, kWaitSlice));
  }
  --waiting_;
  busy_ = true;
  return HostSession(*this);
}

std::size_t HostAccess::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void HostAccess::release() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  released_.notify_one();
}

std::shared_ptr<HostAccess> alsa_host_access() {
  static const std::shared_ptr<HostAccess> access = std::make_shared<HostAccess>(alsa_host());
  return access;
}

SerializedStream::~SerializedStream() {
  auto session = access_->session();
  if (!session) {
    logger().error("AVB: stopping stream without exclusive host access: {}", session.error().message());
  }
  inner_.reset();
}

}  // namespace quorvexia::dac::audio
