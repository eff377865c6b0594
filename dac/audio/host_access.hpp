// HostAccess: the gate that lets one thread at a time enumerate devices,
// start or stop a stream of the multi-channel sound-card output, so that no
// two such driver calls overlap whichever DAC or thread asks. A holder that
// keeps it longer than the busy time-out (5 s) is taken for a hung driver
// call and the waiter gives up with an error. SerializedStream stops its
// stream under the gate. One process-wide gate serves the ALSA host.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "dac/audio/host.hpp"
#include "dac/device/error.hpp"
#include "dac/time/clock.hpp"

namespace quorvexia::dac::audio {

class HostAccess;

// Proof of exclusive use of the host; releasing it lets the next one in.
class HostSession {
 public:
  explicit HostSession(HostAccess& access) : access_(&access) {}
  HostSession(HostSession&& other) noexcept : access_(std::exchange(other.access_, nullptr)) {}
  HostSession& operator=(HostSession&&) = delete;
  ~HostSession();

 private:
  HostAccess* access_;
};

class HostAccess {
 public:
  static constexpr Duration kBusyTimeout = std::chrono::seconds(5);

  explicit HostAccess(std::shared_ptr<AudioHost> host, const Clock& clock = system_clock())
      : host_(std::move(host)), clock_(&clock) {}

  AudioHost& host() const { return *host_; }

  // Waits while another session is held; after the busy time-out fails with
  // disconnected "AVB audio host busy for over 5s (a driver call may be hung)".
  Result<HostSession> session();

  // Threads waiting in session() now (a snapshot).
  std::size_t waiting() const;

 private:
  friend class HostSession;
  void release();

  std::shared_ptr<AudioHost> host_;
  const Clock* clock_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool busy_ = false;
  std::size_t waiting_ = 0;
};

// The gate of the ALSA host, made on first use; lives until the process ends.
std::shared_ptr<HostAccess> alsa_host_access();

// A stream whose stop goes through the gate: releasing it takes a session
// (logging an error and stopping anyway when the host stays busy), releases
// the inner stream, then the session.
class SerializedStream final : public RunningAudioStream {
 public:
  SerializedStream(std::shared_ptr<HostAccess> access, AudioStream inner)
      : access_(std::move(access)), inner_(std::move(inner)) {}
  ~SerializedStream() override;

 private:
  std::shared_ptr<HostAccess> access_;
  AudioStream inner_;
};

}  // namespace quorvexia::dac::audio
