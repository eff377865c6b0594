// Replacing a file in one piece through a flushed temporary file.
#include "engine/util/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "engine/json/writer.hpp"

namespace quorvexia::engine {
namespace {

constexpr int kNameAttempts = 100;

// Names need only differ, not be secret: one generator per thread, seeded
// once from the system's random source.
std::uint64_t next_temporary_number() {
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  return generator();
}

AtomicWriteError system_error(int err) {
  const std::error_code code(err, std::generic_category());
  return {code, code.message()};
}

std::error_code injected(const AtomicWriteOptions& options, AtomicWriteStep step) {
  return options.fault ? options.fault(step) : std::error_code{};
}

bool write_all(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<void, AtomicWriteError> write_file_atomically(const std::filesystem::path& path,
                                                            std::string_view bytes,
                                                            const AtomicWriteOptions& options) {
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..")
    return std::unexpected(
        AtomicWriteError{std::make_error_code(std::errc::invalid_argument), "missing file name"});
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";

  const std::string shown_name = json::replace_invalid_utf8(name.string());
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = folder / ("." + shown_name + "." + std::to_string(next_temporary_number()) + ".tmp");
    if (auto ec = injected(options, AtomicWriteStep::Create))
      return std::unexpected(AtomicWriteError{ec, ec.message()});
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.mode);
    if (fd < 0 && errno != EEXIST) return std::unexpected(system_error(errno));
  }
  if (fd < 0)
    return std::unexpected(AtomicWriteError{std::make_error_code(std::errc::file_exists),
                                            "could not create unique temporary file"});

  const auto fail = [&](AtomicWriteError error, bool close_file) -> std::unexpected<AtomicWriteError> {
    if (close_file) ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(error));
  };

  int err = 0;
  if (auto ec = injected(options, AtomicWriteStep::Write)) return fail({ec, ec.message()}, true);
  if (!write_all(fd, bytes, err)) return fail(system_error(err), true);
  if (auto ec = injected(options, AtomicWriteStep::Flush)) return fail({ec, ec.message()}, true);
  if (::fsync(fd) != 0) return fail(system_error(errno), true);
  if (::close(fd) != 0) return fail(system_error(errno), false);
  if (auto ec = injected(options, AtomicWriteStep::Rename)) return fail({ec, ec.message()}, false);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(system_error(errno), false);

  if (options.flush_folder) {
    // The new content is in place; a folder that cannot be flushed only
    // weakens what survives a power cut, so it is reported, not undone.
    if (auto ec = injected(options, AtomicWriteStep::FlushFolder))
      return std::unexpected(AtomicWriteError{ec, ec.message()});
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return std::unexpected(system_error(errno));
    const int rc = ::fsync(dir);
    const int sync_err = errno;
    ::close(dir);
    if (rc != 0) return std::unexpected(system_error(sync_err));
  }
  return {};
}

}  // namespace quorvexia::engine
