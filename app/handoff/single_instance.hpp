#pragma once

// Single-instance file hand-off: a second desktop launch on a locked
// configuration directory hands the files named on its command line to the
// running instance over a private Unix stream socket, one UTF-8 line per
// path, and ends. The running instance keeps the existing paths in
// PENDING_FILES until the GUI takes them.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/os/io_error.hpp"

namespace quorvexia::app::handoff {

// A silent or trickling client is dropped after this long, so it never holds
// up the hand-offs after it.
inline constexpr std::chrono::milliseconds kReadTimeout{2000};

// The longest line a connection may send, its line break not counted: no
// path here is longer, and a peer that never ends a line cannot make the
// listener hold more.
inline constexpr std::size_t kMaxLineBytes = 4096;

// XDG_RUNTIME_DIR when set to an absolute path in valid text, else
// /tmp/quorvexia-{euid}.
std::filesystem::path runtime_dir();

// "{file_open_endpoint}.sock" in the runtime directory, for `config_dir`
// (an empty path when the configuration directory is unknown).
std::filesystem::path socket_path(const std::filesystem::path& config_dir);

// The socket's folder must be a real directory of this user without group or
// other write permission.
std::expected<void, IoError> check_socket_dir(const std::filesystem::path& socket);

// Creates the folder when missing (0700), checks it, and binds a listening
// socket (0600) unless something already answers there (then nothing).
std::expected<std::optional<int>, IoError> bind_listener(const std::filesystem::path& socket);

// Binds and starts the detached thread "single-instance"; failures are
// logged and leave the instance without a listener.
void start_listener(const std::filesystem::path& socket);

// Reads one connection to its end: the paths that exist here, in order. A
// peer of another user, bytes that are not UTF-8, a line longer than
// kMaxLineBytes, a read error or the time limit fail the whole connection.
std::expected<std::vector<std::filesystem::path>, IoError> read_connection(
    int fd, std::chrono::milliseconds timeout = kReadTimeout);

// Serves one accepted connection: reads it, appends its paths to
// PENDING_FILES, logs a failure, closes it.
void serve_connection(int fd, std::chrono::milliseconds timeout = kReadTimeout);

// PENDING_FILES: appended by the listener, taken whole by the GUI thread.
void append_pending(const std::vector<std::filesystem::path>& paths);
std::vector<std::filesystem::path> take_pending();

// The client side: connects and writes each path as one line. False when
// the folder check, the connection or a write fails.
bool hand_off(const std::filesystem::path& socket, const std::vector<std::filesystem::path>& paths);

}  // namespace quorvexia::app::handoff
