// The instance lock and the names derived from the configuration directory.

#include "app/instance/instance_guard.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "app/auth/sha256.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::app::instance {

namespace {

constexpr const char* kDirectoryNotPrivate =
    "the configuration directory must belong to this user and not be writable by other users";

std::string display(const std::filesystem::path& path) { return engine::to_utf8_lossy(path.native()); }

// Creates the missing folders of `folder`, each 0700 (before the process's
// file-creation mask): the configuration folder holds token hashes. Folders
// that exist are left as they are.
std::expected<void, IoError> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path at;
  for (const auto& part : folder) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(IoError::from_errno(errno));
  }
  return {};
}

}  // namespace

InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceGuard::~InstanceGuard() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, IoError> check_private(mode_t mode, uid_t owner) {
  if (owner != ::geteuid() || (mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::unexpected(
        IoError::custom(EACCES, "this path must belong to this user and not be writable by others"));
  }
  return {};
}

std::expected<InstanceGuard::Outcome, IoError> InstanceGuard::acquire_in(
    const std::filesystem::path& config_dir) {
  if (auto made = create_private_folders(config_dir); !made) return std::unexpected(made.error());
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::canonical(config_dir, ec);
  if (ec) return std::unexpected(IoError::from_errno(ec.value()));

  struct stat dir_stat {};
  if (::stat(dir.c_str(), &dir_stat) != 0) return std::unexpected(IoError::from_errno(errno));
  if (dir_stat.st_uid != ::geteuid() || (dir_stat.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::unexpected(IoError::custom(EACCES, kDirectoryNotPrivate));
  }

  const std::filesystem::path lock_path = dir / "instance.lock";
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));

  struct stat file_stat {};
  if (::fstat(fd, &file_stat) != 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(IoError::from_errno(err));
  }
  if (auto ok = check_private(file_stat.st_mode, file_stat.st_uid); !ok) {
    ::close(fd);
    return std::unexpected(ok.error());
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Outcome(HeldElsewhere{});
    return std::unexpected(IoError::from_errno(err));
  }
  return Outcome(InstanceGuard(fd));
}

std::string already_running(const std::filesystem::path& config_dir,
                            const std::vector<std::filesystem::path>& files) {
  std::string text = "Quorvexia is already running for configuration directory " + display(config_dir) + ".";
  if (files.empty()) {
    text += " Stop it first, or set QUORVEXIA_CONFIG_DIR to run an independent instance.";
    return text;
  }
  std::string list;
  for (const auto& file : files) {
    if (!list.empty()) list += ", ";
    list += display(file);
  }
  text += " These files were not opened: " + list +
          ". Only a desktop launch hands files to a running desktop window; load a project into a headless "
          "instance with POST /api/v1/project/load.";
  return text;
}

std::string file_open_endpoint(const std::filesystem::path& config_dir) {
  std::error_code ec;
  std::filesystem::path resolved =
      config_dir.empty() ? config_dir : std::filesystem::canonical(config_dir, ec);
  if (ec) resolved = config_dir;
  const auto digest = auth::sha256(resolved.native());
  return "quorvexia-fileopen-" + auth::to_hex(digest.data(), 16);
}

}  // namespace quorvexia::app::instance
