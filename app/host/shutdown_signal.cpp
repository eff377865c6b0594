// The shut-down handle, its wake pair and the thread that watches for
// SIGINT and SIGTERM.

#include "app/host/shutdown_signal.hpp"

#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& headless_log() {
  static const auto& l = engine::log::get("quorvexia::headless");
  return l;
}

const engine::log::Logger& signal_log() {
  static const auto& l = engine::log::get("quorvexia::host::shutdown_signal");
  return l;
}

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Closes its descriptor on every way out.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

void wake(WakePair& pair) {
  {
    std::lock_guard lock(pair.mutex);
    pair.woken = true;
  }
  pair.wake.notify_one();
}

ShutdownHandle ShutdownHandle::starting() {
  ShutdownHandle handle;
  handle.phase_->store(Phase::Starting);
  return handle;
}

bool ShutdownHandle::serve() const {
  Phase starting = Phase::Starting;
  return phase_->compare_exchange_strong(starting, Phase::Serving) || starting == Phase::Serving;
}

bool ShutdownHandle::end_start_up() const {
  Phase starting = Phase::Starting;
  return phase_->compare_exchange_strong(starting, Phase::Ending) || starting == Phase::Ending;
}

void ShutdownHandle::request() const {
  requested_->store(true, std::memory_order_relaxed);
  wake();
}

bool ShutdownHandle::wait(std::chrono::milliseconds limit) const {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(pair_->mutex);
  const auto start = Clock::now();
  while (!pair_->woken) {
    const auto passed = Clock::now() - start;
    if (passed > limit) break;
    pair_->wake.wait_for(lock, limit - passed);
  }
  const bool woken = pair_->woken;
  pair_->woken = false;
  return woken;
}

void block_stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

namespace shutdown_signal {

std::expected<int, std::string> open_signal_watch(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  const int fd = ::signalfd(-1, &set, SFD_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_text(errno));
  return fd;
}

std::expected<int, std::string> requested(const OpenWatch& open) {
  Fd poller(::epoll_create1(EPOLL_CLOEXEC));
  if (poller.fd < 0) return std::unexpected(errno_text(errno));

  std::optional<Fd> term;
  if (auto fd = open(SIGTERM)) {
    term.emplace(*fd);
  } else {
    signal_log().error("Cannot register SIGTERM handler: {}", fd.error());
  }
  auto interrupt_fd = open(SIGINT);
  if (!interrupt_fd) return std::unexpected(interrupt_fd.error());
  Fd interrupt(*interrupt_fd);

  for (const Fd* watch : {term ? &*term : nullptr, &interrupt}) {
    if (!watch) continue;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = watch->fd;
    if (::epoll_ctl(poller.fd, EPOLL_CTL_ADD, watch->fd, &ev) != 0) return std::unexpected(errno_text(errno));
  }

  std::array<epoll_event, 2> ready{};
  for (;;) {
    const int n = ::epoll_wait(poller.fd, ready.data(), static_cast<int>(ready.size()), -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno_text(errno));
    if (n == 0) continue;
    // Both at once: either may be taken; the pick is random.
    std::size_t pick = 0;
    if (n == 2) pick = std::random_device{}() & 1u;
    signalfd_siginfo info{};
    // Take the signal so it is not left pending.
    if (::read(ready[pick].data.fd, &info, sizeof(info)) < 0 && errno != EAGAIN) {
      return std::unexpected(errno_text(errno));
    }
    if (info.ssi_signo == 0) info.ssi_signo = ready[pick].data.fd == interrupt.fd ? SIGINT : SIGTERM;
    return static_cast<int>(info.ssi_signo);
  }
}

void end_by(int signal) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(signal, &plain, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // Taken by this thread alone, whose default action ends the whole process.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

void wait_for_end() {
  for (;;) ::pause();
}

}  // namespace shutdown_signal

void watch_signals(const ShutdownHandle& handle, shutdown_signal::OpenWatch open) {
  try {
    engine::spawn_named("signals", [handle, open = std::move(open)] {
      auto result = shutdown_signal::requested(open);
      if (!result) {
        headless_log().error("No signal handling: {}", result.error());
        return;
      }
      if (handle.end_start_up()) shutdown_signal::end_by(*result);
      headless_log().info("Shutdown requested");
      handle.request();
    }).detach();
  } catch (const std::system_error& e) {
    headless_log().error("No signal handling: {}", e.what());
  }
}

}  // namespace quorvexia::app
