#include "engine/util/thread.hpp"

#include <pthread.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/util/log.hpp"

namespace quorvexia::engine {

namespace {

// Bytes Linux keeps of a thread name, not counting the terminating NUL.
constexpr std::size_t max_os_name_bytes = 15;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::string thread_os_name(std::string_view name) {
  if (const auto nul = name.find('\0'); nul != std::string_view::npos) {
    name = name.substr(0, nul);
  }
  if (name.size() <= max_os_name_bytes) {
    return std::string(name);
  }
  // `cut` is the first byte left out; back up while it continues a
  // sequence, but never over more continuation bytes than UTF-8 allows.
  std::size_t cut = max_os_name_bytes;
  for (int step = 0; step < 3 && cut > 0 && is_utf8_continuation(name[cut]); ++step) {
    --cut;
  }
  if (is_utf8_continuation(name[cut])) {
    cut = max_os_name_bytes;  // not UTF-8 at all: plain byte cut
  }
  return std::string(name.substr(0, cut));
}

namespace {
thread_local bool t_named = false;
}  // namespace

bool current_thread_is_named() { return t_named; }

void set_current_thread_name(std::string_view name) {
  t_named = true;
  const std::string os_name = thread_os_name(name);
  // Cannot fail: the name fits and the thread is the calling one.
  pthread_setname_np(pthread_self(), os_name.c_str());
}

namespace {

struct SizedStart {
  std::string name;
  std::function<void(std::stop_token)> body;
  std::stop_token stop;
};

void* run_sized(void* arg) {
  std::unique_ptr<SizedStart> start(static_cast<SizedStart*>(arg));
  set_current_thread_name(start->name);
  try {
    start->body(std::move(start->stop));
  } catch (...) {
    report_thread_panic(std::current_exception());
  }
  return nullptr;
}

}  // namespace

SizedThread::SizedThread(std::string name, std::size_t stack_bytes,
                         std::function<void(std::stop_token)> body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The system rounds up to whole pages and to its minimum.
  const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  if (stack_bytes < least) stack_bytes = least;
  pthread_attr_setstacksize(&attr, stack_bytes);
  auto start = std::make_unique<SizedStart>(SizedStart{std::move(name), std::move(body), stop_.get_token()});
  pthread_t thread;
  const int failed = pthread_create(&thread, &attr, &run_sized, start.get());
  std::size_t given = stack_bytes;
  pthread_attr_getstacksize(&attr, &given);
  pthread_attr_destroy(&attr);
  if (failed != 0) {
    // Like std::thread, a thread that cannot be started is a fatal error
    // of the process's resources.
    std::fprintf(stderr, "cannot start thread: error %d\n", failed);
    std::abort();
  }
  start.release();
  handle_ = static_cast<std::uint64_t>(thread);
  started_ = true;
  stack_bytes_ = given;
}

SizedThread::SizedThread(SizedThread&& other) noexcept
    : handle_(other.handle_),
      started_(std::exchange(other.started_, false)),
      stack_bytes_(other.stack_bytes_),
      stop_(std::move(other.stop_)) {}

SizedThread& SizedThread::operator=(SizedThread&& other) noexcept {
  if (this != &other) {
    if (started_) {
      request_stop();
      join();
    }
    handle_ = other.handle_;
    started_ = std::exchange(other.started_, false);
    stack_bytes_ = other.stack_bytes_;
    stop_ = std::move(other.stop_);
  }
  return *this;
}

SizedThread::~SizedThread() {
  if (started_) {
    request_stop();
    join();
  }
}

void SizedThread::join() {
  if (!started_) return;
  pthread_join(static_cast<pthread_t>(handle_), nullptr);
  started_ = false;
}

std::string current_thread_name() {
  char buffer[max_os_name_bytes + 1] = {};
  if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) {
    return {};
  }
  return std::string(buffer);
}

void enter_realtime_thread() { log::mark_realtime_thread(); }

}  // namespace quorvexia::engine
