#pragma once

// The instance lock: at most one instance runs per configuration directory.
// The lock is an exclusive flock on "instance.lock" in that directory, so a
// crashed instance never leaves a stale lock behind. The same directory also
// names the endpoint where the running instance can be reached.

#include <sys/types.h>
#include <expected>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/os/io_error.hpp"

namespace quorvexia::app::instance {

// The held lock: owns the lock file's descriptor; dropping it releases it.
class InstanceGuard {
 public:
  InstanceGuard(InstanceGuard&& other) noexcept;
  InstanceGuard& operator=(InstanceGuard&& other) noexcept;
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;
  ~InstanceGuard();

  struct HeldElsewhere {};
  using Outcome = std::variant<InstanceGuard, HeldElsewhere>;

  // Creates the directory and its missing parents (0700) if missing, checks
  // that it is this user's and writable by neither its group nor others,
  // opens instance.lock (0600, never through a symbolic
  // link) and tries the lock without waiting.
  static std::expected<Outcome, IoError> acquire_in(const std::filesystem::path& config_dir);

 private:
  explicit InstanceGuard(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Success when `owner` is the effective user id and `mode` has neither group
// nor other write permission.
std::expected<void, IoError> check_private(mode_t mode, uid_t owner);

// What a launch prints when another process holds the lock; `files` are the
// files it was asked to open and did not hand over. No final line break.
std::string already_running(const std::filesystem::path& config_dir,
                            const std::vector<std::filesystem::path>& files);

// "quorvexia-fileopen-" and 32 hexadecimal digits of the SHA-256 of the
// canonical directory path (the path as given when it cannot be resolved).
std::string file_open_endpoint(const std::filesystem::path& config_dir);

}  // namespace quorvexia::app::instance
