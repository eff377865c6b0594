// Whole-file reads through one descriptor: open without waiting, check the
// kind and size on that descriptor, read exactly that size.
#include "engine/util/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "engine/util/utf8.hpp"

namespace quorvexia::engine {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::unexpected<WholeFileError> system_failure(int error) {
  return std::unexpected(WholeFileError{WholeFileError::Kind::System, error});
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

template <class Bytes>
std::expected<Bytes, WholeFileError> read_into(const std::filesystem::path& path, std::uint64_t limit) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return system_failure(errno);
  struct stat meta {};
  if (::fstat(file.fd, &meta) != 0) return system_failure(errno);
  if (S_ISDIR(meta.st_mode)) return system_failure(EISDIR);
  if (!S_ISREG(meta.st_mode)) return std::unexpected(WholeFileError{WholeFileError::Kind::NotRegular});
  const auto size = static_cast<std::uint64_t>(meta.st_size < 0 ? 0 : meta.st_size);
  if (size > limit) return std::unexpected(WholeFileError{WholeFileError::Kind::TooLarge, 0, size, limit});

  Bytes bytes(static_cast<std::size_t>(size), typename Bytes::value_type{});
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_failure(errno);
    if (n == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

std::string size_text(std::uint64_t bytes) {
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

}  // namespace

std::string WholeFileError::message(const std::filesystem::path& path) const {
  const std::string shown = to_utf8_lossy(path.native());
  switch (kind) {
    case Kind::System:
      break;
    case Kind::NotRegular:
      return shown + " is not a regular file";
    case Kind::TooLarge:
      return fmt::format("{} is larger than {} ({} bytes)", shown, size_text(limit), size);
  }
  return std::error_code(system_error, std::generic_category()).message();
}

std::expected<std::string, WholeFileError> read_whole_file(const std::filesystem::path& path,
                                                           std::uint64_t limit) {
  return read_into<std::string>(path, limit);
}

std::expected<std::vector<std::uint8_t>, WholeFileError> read_whole_file_bytes(
    const std::filesystem::path& path, std::uint64_t limit) {
  return read_into<std::vector<std::uint8_t>>(path, limit);
}

}  // namespace quorvexia::engine
